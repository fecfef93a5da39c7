#pragma once
// Direct writing of characters and attributes into screen memory.
#include <cstdint>
#include "base/text.h"

extern uint16_t VideoSegment;
extern bool SnowCheck;
extern bool ShadowActive;
extern bool RowFirstCoords;

// Segment of the screen buffer a multitasker hands out when one is running
// (plat::Bios().multitasker); its offset is 0.
constexpr uint16_t kMultitaskerSegment = 0x2F00;

void InitDirectScreen();  // VideoSegment, SnowCheck, DetectShadowBuffer
void DetectShadowBuffer();
uint8_t ScreenRows();
uint16_t ScreenOffset(uint8_t row, uint8_t column);
// Neither clips at the screen edge; both stop at the end of screen memory.
void PutStrAttr(const Text& s, uint8_t row, uint8_t column, uint8_t attr);
void PutAttr(uint8_t count, uint8_t row, uint8_t column, uint8_t attr);
// Turns a row-first 0-based pair (first = row, second = column) into
// column-first 1-based (first = column, second = row), clamped.
void ConvertRowCol(uint8_t& first, uint8_t& second);
// A column or row of the console window (from 1) as one of the screen.
uint8_t AbsColumn(uint8_t column);
uint8_t AbsRow(uint8_t row);
void SayAt(uint8_t column, uint8_t row, const Text& s);
void PaintAttr(uint8_t column, uint8_t row, uint8_t count, uint8_t fg, uint8_t bg);
void RefreshShadow();
// Multitasker refresh calls made so far (for tests).
uint32_t ShadowRefreshCount();
