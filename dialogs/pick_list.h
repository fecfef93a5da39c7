#pragma once
// The file pick list.
#include <cstdint>
#include "dialogs/list_engine.h"
#include "base/text.h"

void SetPickWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle, const Text& title);
void SetPickColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg);
// `maskAndOptions`: a file mask ("*.DBF", "DATA/C*"), then any option words
// after a blank. Returns the directory part followed by the chosen name
// (whole, as stored, blanks kept); empty when nothing was chosen.
Text PickFile(const Text& maskAndOptions);
// Whether PickFile would list any file for `maskAndOptions`; shows nothing.
bool PickFileFindsAny(const Text& maskAndOptions);
int32_t PickItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start);
void InitPickList();  // start-up: normal switch off, seed empty
