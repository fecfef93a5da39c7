// The one-cell activity indicator: an arrow that turns with every record
// read while it is on. The program's work areas tick it through their
// record-activity hook (table/record_hooks.h).
#include "screen/activity.h"

#include "platform/pc.h"
#include "screen/direct.h"

namespace {

constexpr uint8_t kArrows[4] = {0x10, 0x1F, 0x11, 0x1E};  // right, down, left, up

bool on = false;
int column = plat::kCols;
int row = 1;
size_t cell = plat::CellOffset(plat::kCols, 1);  // offset of the cell's character byte
uint8_t step = 0;

// Only the character byte of the cell is written; its attribute stays.
void PutChar(uint8_t c) { plat::ScreenMemory()[cell] = c; }

}  // namespace

void InitActivity() {
  on = false;
  column = plat::kCols;
  row = 1;
  cell = plat::CellOffset(column, row);
  step = 0;
}

void ActivityOn() { on = true; }

void ActivityOff() { on = false; }

void SetActivityPos(int16_t a, int16_t b) {
  if (RowFirstCoords) {
    column = b + 1;
    row = a + 1;
  } else {
    column = a;
    row = b;
  }
  if (column < 1) column = 1;
  if (column > plat::kCols) column = plat::kCols;
  if (row < 1) row = 1;

  if (on) PutChar(' ');
  // The cell is where the text cursor lands: a position outside the current
  // text window leaves the cursor, and so the cell, where it was.
  const int savedX = plat::WhereX(), savedY = plat::WhereY();
  plat::GotoXY(column, row);
  const int x = plat::WhereX(), y = plat::WhereY();
  cell = static_cast<size_t>(x - 1) * 2 + static_cast<size_t>(y - 1) * 160;
  plat::GotoXY(savedX, savedY);
  if (on) PutChar(kArrows[0]);
}

void ActivityTick() {
  if (!on) return;
  step = static_cast<uint8_t>((step + 1) % 4);
  PutChar(kArrows[step]);
}
