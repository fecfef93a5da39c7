#pragma once
// Text and file helpers used everywhere.
#include <cstdint>
#include "base/text.h"

Text Trim(const Text& s);
Text LTrim(const Text& s);
Text Space(int n);
Text Replicate(uint8_t ch, int n);
Text NumToStr(int32_t value, uint8_t width);
uint8_t UpCase(uint8_t ch);
uint8_t CharCount(uint8_t ch, const Text& s);
uint8_t NthCharPos(uint8_t n, uint8_t ch, const Text& s);
bool FileExists(const Text& name);
