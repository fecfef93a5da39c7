// The shared colour set and the stack on which routines save it.
#include "screen/colors.h"

#include <vector>

#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"

ColorSet Colors;
uint8_t ExplodeMode = 2;
uint16_t ExplodeDelay = 20;
bool ClearInside = true;

namespace {
// The colour stack, its top last. The heap budget counts each entry as the
// colour set and the link to the entry below, as a node of a linked stack
// takes them.
std::vector<ColorSet> colorStack;
constexpr size_t kColorEntryBytes = 16;

uint8_t Compose(uint8_t f, uint8_t b) {
  int attr = (b & 7) * 16;
  attr += (f <= 15) ? f : (f & 0x0F) + 0x80;
  return static_cast<uint8_t>(attr);
}
}  // namespace

void SetCurrentAttr(uint8_t attr) {
  Colors.CurrentAttr = attr;
  plat::SetTextAttr(attr);
}

void InitColors() {
  plat::GiveBackMem(colorStack.size() * kColorEntryBytes);
  colorStack.clear();
  Colors = ColorSet{};
  Colors.CurrentAttr = plat::TextAttr();
  ExplodeMode = 2;
  ExplodeDelay = 20;
  ClearInside = true;
}

void SetColors(uint8_t fg, uint8_t bg, uint8_t enhFg, uint8_t enhBg) {
  Colors.EnhAttr = Compose(enhFg, enhBg);
  Colors.StdAttr = Compose(fg, bg);
  SetCurrentAttr(Colors.StdAttr);
}

void GetColors(uint8_t& fg, uint8_t& bg, uint8_t& enhFg, uint8_t& enhBg) {
  fg = Colors.StdAttr & 0x0F;
  bg = static_cast<uint8_t>(Colors.StdAttr >> 4);
  enhFg = Colors.EnhAttr & 0x0F;
  enhBg = static_cast<uint8_t>(Colors.EnhAttr >> 4);
}

void SetSelectColor(uint8_t fg, uint8_t bg) {
  Colors.SelectAttr = static_cast<uint8_t>(bg * 16 + fg);
}

void PushColors() {
  // An entry is taken only while the largest free block is bigger than it.
  if (plat::MaxAvail() <= kColorEntryBytes) {
    RaiseError(err::kInsufficientMemory, "[PushColors]");
  }
  plat::TakeMem(kColorEntryBytes);
  colorStack.push_back(Colors);
}

void PopColors() {
  if (colorStack.empty()) {
    RaiseError(err::kInsufficientMemory, "Empty Colors Stack [PopColors]");
  }
  Colors = colorStack.back();
  plat::SetTextAttr(Colors.CurrentAttr);
  colorStack.pop_back();
  plat::GiveBackMem(kColorEntryBytes);
}

int ColorStackDepth() { return static_cast<int>(colorStack.size()); }
