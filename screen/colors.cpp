// The shared colour set and the stack on which routines save it.
#include "screen/colors.h"

#include <new>

#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"

ColorSet Colors;
uint8_t ExplodeMode = 2;
uint16_t ExplodeDelay = 20;
bool ClearInside = true;

namespace {
struct ColorNode {
  ColorSet set;
  ColorNode* next = nullptr;
};
ColorNode* colorTop = nullptr;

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
  while (colorTop) {
    ColorNode* n = colorTop;
    colorTop = n->next;
    n->~ColorNode();
    plat::FreeMem(n, sizeof(ColorNode));
  }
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
  // The node is the four attributes and the link; it is taken only while
  // the largest free block is bigger than it.
  void* p = plat::MaxAvail() > sizeof(ColorNode) ? plat::GetMem(sizeof(ColorNode)) : nullptr;
  if (!p) {
    RaiseError(217, "[PushColors]");
    return;
  }
  auto* n = new (p) ColorNode;
  n->set = Colors;
  n->next = colorTop;
  colorTop = n;
}

void PopColors() {
  if (!colorTop) {
    RaiseError(217, "Empty Colors Stack [PopColors]");
    return;
  }
  ColorNode* n = colorTop;
  Colors = n->set;
  plat::SetTextAttr(Colors.CurrentAttr);
  colorTop = n->next;
  n->~ColorNode();
  plat::FreeMem(n, sizeof(ColorNode));
}

int ColorStackDepth() {
  int d = 0;
  for (ColorNode* n = colorTop; n; n = n->next) ++d;
  return d;
}
