#pragma once
// Direct writing of characters and attributes into screen memory.
#include <cstdint>
#include "entry/text.h"

extern uint16_t VideoSegment;
extern bool SnowCheck;
extern bool ShadowActive;
extern bool RowFirstCoords;

void InitDirectScreen();  // VideoSegment, SnowCheck, DetectShadowBuffer
void DetectShadowBuffer();
uint8_t ScreenRows();
uint16_t ScreenOffset(uint8_t row, uint8_t column);
void PutStrAttr(const Text& s, uint8_t row, uint8_t column, uint8_t attr);
void PutAttr(uint8_t count, uint8_t row, uint8_t column, uint8_t attr);
// Turns a row-first 0-based pair (first = row, second = column) into
// column-first 1-based (first = column, second = row), clamped.
void ConvertRowCol(uint8_t& first, uint8_t& second);
void SayAt(uint8_t column, uint8_t row, const Text& s);
void PaintAttr(uint8_t column, uint8_t row, uint8_t count, uint8_t fg, uint8_t bg);
void RefreshShadow();
