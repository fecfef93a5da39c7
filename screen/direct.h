#pragma once
// Direct writing of characters and attributes into screen memory.
#include <cstdint>
#include "base/text.h"

extern uint16_t VideoSegment;
extern bool SnowCheck;
extern bool ShadowActive;
// The coordinate convention of SayAt, PaintAttr, DrawBox, SayGet and
// SetActivityPos: false column then row from 1, true row then column from 0.
extern bool RowFirstCoords;

// RowFirstCoords set to `rowFirst` for the guard's life; the value it found
// comes back when the guard ends, whichever way its scope is left. A move
// hands that duty on to the new guard.
class RowFirstGuard {
 public:
  explicit RowFirstGuard(bool rowFirst) : saved_(RowFirstCoords) { RowFirstCoords = rowFirst; }
  RowFirstGuard(RowFirstGuard&& other) noexcept : saved_(other.saved_), restores_(other.restores_) {
    other.restores_ = false;
  }
  RowFirstGuard(const RowFirstGuard&) = delete;
  RowFirstGuard& operator=(const RowFirstGuard&) = delete;
  RowFirstGuard& operator=(RowFirstGuard&&) = delete;
  ~RowFirstGuard() {
    if (restores_) RowFirstCoords = saved_;
  }

 private:
  bool saved_;
  bool restores_ = true;
};

// The text screen's segment on a monochrome and on a colour adapter.
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;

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
