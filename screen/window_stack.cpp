// The window stack: screen rectangles saved on the heap and put back in
// last-in, first-out order, plus the same save/restore for callers that keep
// the saved rectangle themselves.
#include "screen/window_stack.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/keyboard.h"
#include "screen/direct.h"
#include "screen/status_port.h"
#include "screen/video.h"

uint16_t RectVideoSegment = kMonoSegment;
uint16_t RectVideoOffset = 0x8000;
bool RectSnowCheck = false;

namespace {
// The window stack, its top last. The heap budget counts each entry as the
// saved rectangle and the link to the entry below, as a node of a linked
// stack takes them; the cells are a block of their own, which the stack
// owns: whatever is still on it at the end of the process goes back too.
struct WindowStack {
  std::vector<SavedRect> entries;
  ~WindowStack() {
    for (const SavedRect& rect : entries)
      if (rect.buffer) plat::FreeMem(rect.buffer, rect.size);
  }
};
WindowStack windowStack;
constexpr size_t kWindowEntryBytes = 32;

// Copies count cells; on a CGA each one waits for a retrace.
void MoveVideoWords(const uint8_t* src, uint8_t* dst, size_t count) {
  if (!RectSnowCheck) {
    std::memmove(dst, src, count * 2);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    WaitForRetrace();
    dst[2 * i] = src[2 * i];
    dst[2 * i + 1] = src[2 * i + 1];
  }
}

// A rectangle the copies can serve: inside the 80 columns, and every row
// inside the screen memory block.
bool RectFits(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom || right > plat::kCols) return false;
  return size_t(bottom) * 160 <= plat::kVideoBytes;
}
}  // namespace

void InitWindows() {
  FreeWindowStack();
  // B000h:8000h is the colour adapter's B800h:0000h.
  RectVideoSegment = kMonoSegment;
  RectVideoOffset = VideoMode() == kMonoVideoMode ? 0x0000 : 0x8000;
  RectSnowCheck = (VideoAdapter() >> 8) == 3;
  // INT 10h AH=FEh, ES:DI = RectVideoAddress: a multitasker answers with its
  // own buffer; otherwise ES:DI come back unchanged.
  uint16_t es = RectVideoSegment, di = RectVideoOffset;
  if (plat::Bios().multitasker) {
    es = kMultitaskerSegment;
    di = 0;
  }
  if (es != kMonoSegment || di != RectVideoOffset) {
    RectVideoSegment = es;
    RectVideoOffset = di;
    RectSnowCheck = false;
  }
}

void SaveRect(SavedRect& rect, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  rect.left = left;
  rect.top = top;
  rect.right = right;
  rect.bottom = bottom;
  rect.buffer = nullptr;
  rect.size = 0;
  if (!RectFits(left, top, right, bottom)) return;
  uint16_t width = static_cast<uint16_t>(right - left + 1);
  uint16_t size = static_cast<uint16_t>(width * 2 * (bottom - top + 1));
  if (!(size < plat::MaxAvail())) return;
  auto* buf = static_cast<uint8_t*>(plat::GetMem(size));
  if (!buf) return;
  rect.buffer = buf;
  rect.size = size;
  const uint8_t* mem = plat::ScreenMemory();
  for (int row = top; row <= bottom; ++row) {
    MoveVideoWords(mem + plat::CellOffset(left, row), buf, width);
    buf += width * 2;
  }
}

void RestoreRect(SavedRect& rect) {
  if (!rect.buffer || rect.size == 0) return;
  if (RectFits(rect.left, rect.top, rect.right, rect.bottom)) {
    size_t width = size_t(rect.right - rect.left + 1);
    uint8_t* mem = plat::ScreenMemory();
    const uint8_t* buf = rect.buffer;
    // Never read past the buffer, even if the caller changed the corners.
    size_t rows = rect.size / (width * 2);
    for (size_t i = 0; i < rows && rect.top + i <= rect.bottom; ++i) {
      MoveVideoWords(buf, mem + plat::CellOffset(rect.left, int(rect.top + i)), width);
      buf += width * 2;
    }
  }
  plat::FreeMem(rect.buffer, rect.size);
  rect.buffer = nullptr;
  rect.size = 0;
}

SavedArea::~SavedArea() {
  if (rect.buffer) plat::FreeMem(rect.buffer, rect.size);
}

void PushWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  // The entry is taken only while the largest free block is bigger than it,
  // and before the cells, which must fit in what is left.
  if (plat::MaxAvail() <= kWindowEntryBytes) {
    WindowError("Insufficient Memory [PushWindow]", err::kInsufficientMemory);
    return;
  }
  plat::TakeMem(kWindowEntryBytes);
  SavedRect rect;
  SaveRect(rect, left, top, right, bottom);
  if (!rect.buffer) {
    plat::GiveBackMem(kWindowEntryBytes);
    return;
  }
  windowStack.entries.push_back(rect);
}

void PopWindow() {
  if (windowStack.entries.empty()) {
    WindowError("Empty Window Stack [PopWindow]", err::kInvalidPointer);
    return;
  }
  RestoreRect(windowStack.entries.back());
  windowStack.entries.pop_back();
  plat::GiveBackMem(kWindowEntryBytes);
}

void WindowError(const char* text, uint16_t code) {
  plat::GotoXY(1, 1);
  plat::ClrEol();
  plat::Write("\x07");
  std::string num = std::to_string(code);
  if (num.size() < 3) num.insert(0, 3 - num.size(), ' ');
  plat::Write("Error # " + num + " " + text + " Press any key...");
  plat::WriteLn();
  RefreshShadow();
  if (GetKey() == 0) GetKey();
}

int WindowStackDepth() { return static_cast<int>(windowStack.entries.size()); }

void FreeWindowStack() {
  while (!windowStack.entries.empty()) {
    const SavedRect& rect = windowStack.entries.back();
    if (rect.buffer) plat::FreeMem(rect.buffer, rect.size);
    windowStack.entries.pop_back();
    plat::GiveBackMem(kWindowEntryBytes);
  }
}
