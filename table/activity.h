#pragma once
// The one-cell activity indicator and the new-file-name test.
#include <cstdint>
#include "base/text.h"

void InitActivity();  // off, column 80 row 1, step 0
void ActivityOn();
void ActivityOff();
void SetActivityPos(int16_t a, int16_t b);
void ActivityTick();
bool ValidFileName(const Text& name);
void EraseFile(const Text& name);
