// Direct screen writing: characters and attributes stored straight into
// screen memory, the row/column convention switch, and the multitasker
// refresh after each drawing operation.
#include "screen/direct.h"

#include "platform/pc.h"
#include "screen/colors.h"
#include "screen/status_port.h"
#include "screen/video.h"

uint16_t VideoSegment = 0xB800;
bool SnowCheck = false;
bool ShadowActive = false;
bool RowFirstCoords = false;

namespace {
uint32_t shadowRefreshes = 0;

// Byte offset of a cell, or -1 when the whole cell does not lie inside the
// screen memory block.
long CellAt(uint16_t offset) {
  return (size_t(offset) + 2 <= plat::kVideoBytes) ? long(offset) : -1;
}
}  // namespace

void InitDirectScreen() {
  RowFirstCoords = false;
  shadowRefreshes = 0;
  plat::BiosAnswers& b = plat::Bios();
  VideoSegment = (b.videoMode == kMonoVideoMode) ? kMonoSegment : kColourSegment;
  // INT 10h AX=1200h BX=0010h CX=FFFFh: only an EGA or later changes CX;
  // what stays silent on a colour segment is a CGA.
  SnowCheck = (VideoSegment == kColourSegment) && !b.egaPresent;
  DetectShadowBuffer();
}

void DetectShadowBuffer() {
  ShadowActive = false;
  // INT 10h AX=FE00h, ES=VideoSegment, DI=0: a multitasker answers with the
  // address of its own buffer; without one ES:DI come back unchanged.
  uint16_t es = VideoSegment, di = 0;
  if (plat::Bios().multitasker) es = kMultitaskerSegment;
  if (es != VideoSegment || di != 0) {
    VideoSegment = es;
    SnowCheck = false;
    ShadowActive = true;
  }
}

uint8_t ScreenRows() {
  uint8_t b = plat::Bios().rowsByte;
  return b < plat::kRows ? plat::kRows : static_cast<uint8_t>(b + 1);
}

uint16_t ScreenOffset(uint8_t row, uint8_t column) {
  return static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
}

void PutStrAttr(const Text& s, uint8_t row, uint8_t column, uint8_t attr) {
  uint8_t* mem = plat::ScreenMemory();
  uint16_t off = ScreenOffset(row, column);
  for (int i = 0; i < s.size(); ++i, off = static_cast<uint16_t>(off + 2)) {
    long at = CellAt(off);
    if (at < 0) break;
    if (SnowCheck) WaitForRetrace();
    mem[at] = s[i];
    mem[at + 1] = attr;
  }
}

void PutAttr(uint8_t count, uint8_t row, uint8_t column, uint8_t attr) {
  uint8_t* mem = plat::ScreenMemory();
  uint16_t off = ScreenOffset(row, column);
  for (int i = 0; i < count; ++i, off = static_cast<uint16_t>(off + 2)) {
    long at = CellAt(off);
    if (at < 0) break;
    if (SnowCheck) WaitForRetrace();
    mem[at + 1] = attr;
  }
}

void ConvertRowCol(uint8_t& first, uint8_t& second) {
  int column = second + 1;
  int row = first + 1;
  if (column < 1) column = 1;
  if (row < 1) row = 1;
  if (column > plat::kCols) column = plat::kCols;
  if (row > ScreenRows()) row = ScreenRows();
  first = static_cast<uint8_t>(column);
  second = static_cast<uint8_t>(row);
}

namespace {
// A caller's position in the current convention as a window-relative
// column and row counted from 1.
void ToWindowRelative(uint8_t& column, uint8_t& row) {
  if (RowFirstCoords) ConvertRowCol(column, row);
  if (row == 0) row = 1;
}
}  // namespace

uint8_t AbsColumn(uint8_t column) { return static_cast<uint8_t>(column + plat::GetWindow().left - 1); }
uint8_t AbsRow(uint8_t row) { return static_cast<uint8_t>(row + plat::GetWindow().top - 1); }

void SayAt(uint8_t column, uint8_t row, const Text& s) {
  ToWindowRelative(column, row);
  PutStrAttr(s, AbsRow(row), AbsColumn(column), Colors.StdAttr);
  plat::GotoXY(column + s.size(), row);
  RefreshShadow();
}

void PaintAttr(uint8_t column, uint8_t row, uint8_t count, uint8_t fg, uint8_t bg) {
  uint8_t attr = static_cast<uint8_t>(bg * 16 + fg);
  ToWindowRelative(column, row);
  PutAttr(count, AbsRow(row), AbsColumn(column), attr);
}

void RefreshShadow() {
  // INT 10h AX=FF00h, CX=4000, ES:DI = the shadow buffer.
  if (ShadowActive) ++shadowRefreshes;
  plat::Present();
}

uint32_t ShadowRefreshCount() { return shadowRefreshes; }
