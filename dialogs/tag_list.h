#pragma once
// The item tag list.
#include <cstdint>
#include "dialogs/list_engine.h"
#include "base/text.h"

extern int16_t TagCount;

void SetTagWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle, const Text& title);
void SetTagColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg);
int16_t TagItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start);
int32_t NextTagged();
void ClearTags();
bool IsTagged(int32_t item);
void InitTagList();  // empty tag set
