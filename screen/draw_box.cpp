// DrawBox: framed boxes with a centred title, a see-through shadow and an
// opening animation that grows the box from its centre.
#include "screen/draw_box.h"

#include <cmath>

#include "platform/pc.h"
#include "screen/colors.h"
#include "screen/direct.h"

const uint8_t FrameStyles[6][7] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xC4, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xDB, 0xDC, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xD6, 0xC4, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
    {0xD5, 0xCD, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
};

namespace {
enum { kTL, kBottom, kTop, kTR, kVertical, kBL, kBR };
constexpr uint8_t kShadowAttr = 0x08;

Text Repeat(uint8_t ch, int n) {
  Text t;
  for (int i = 0; i < n && i < Text::kMax; ++i) t.Add(ch);
  return t;
}

void DrawOnce(int x1, int y1, int x2, int y2, uint8_t code, const Text& title) {
  SetCurrentAttr(Colors.StdAttr);
  const uint8_t attr = Colors.StdAttr;
  const int rows = ScreenRows();
  auto u8 = [](int v) { return static_cast<uint8_t>(v); };

  // Everything below is written to absolute positions straight into screen
  // memory, so the console window is left alone. Clearing puts blanks in
  // StdAttr over the whole rectangle, border included.
  if (ClearInside) {
    const Text blanks = Repeat(' ', x2 - x1 + 1);
    for (int r = y1; r <= y2; ++r) PutStrAttr(blanks, u8(r), u8(x1), attr);
  }

  if ((code & 0x7F) > 5) code = 1;
  const bool shadow = (code & 0x80) != 0;
  const int style = code & 0x7F;

  if (style >= 1) {
    const uint8_t* f = FrameStyles[style];
    const int width = x2 - x1 + 1;
    PutStrAttr(Repeat(f[kTop], width), u8(y1), u8(x1), attr);
    PutStrAttr(Repeat(f[kBottom], width), u8(y2), u8(x1), attr);
    for (int r = y1; r <= y2; ++r) PutStrAttr(Text::Byte(f[kVertical]), u8(r), u8(x1), attr);
    for (int r = y1; r <= y2; ++r) PutStrAttr(Text::Byte(f[kVertical]), u8(r), u8(x2), attr);
    PutStrAttr(Text::Byte(f[kTL]), u8(y1), u8(x1), attr);
    PutStrAttr(Text::Byte(f[kTR]), u8(y1), u8(x2), attr);
    PutStrAttr(Text::Byte(f[kBL]), u8(y2), u8(x1), attr);
    PutStrAttr(Text::Byte(f[kBR]), u8(y2), u8(x2), attr);
  }

  if (shadow) {
    const int w = x2 <= plat::kCols - 2 ? 2 : x2 == plat::kCols - 1 ? 1 : 0;
    if (w > 0)
      for (int r = y1 + 1; r <= y2 + 1 && r <= rows; ++r) PutAttr(u8(w), u8(r), u8(x2 + 1), kShadowAttr);
    const int bottom = x2 - x1 - 1 + w;
    if (bottom > 0 && y2 < rows) PutAttr(u8(bottom), u8(y2 + 1), u8(x1 + 2), kShadowAttr);
  }

  if (!title.empty()) {
    Text t = title;
    t.Cut(x2 - x1);
    PutStrAttr(t, u8(y1), u8(x1 + 1 + (x2 - x1 - t.size()) / 2), attr);
  }

  RefreshShadow();
}
}  // namespace

void DrawBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frameCode, const Text& title) {
  const int curX = plat::WhereX(), curY = plat::WhereY();
  if (RowFirstCoords) {
    ConvertRowCol(x1, y1);
    ConvertRowCol(x2, y2);
  }
  const RowFirstGuard columnFirst(false);

  bool explode = ExplodeMode == 0 || (ExplodeMode == 2 && (frameCode & 0x40));
  frameCode = static_cast<uint8_t>(frameCode & ~0x40);

  // An inverted or off-screen corner pair is not a box: nothing is drawn.
  if (x1 >= 1 && y1 >= 1 && x1 <= x2 && y1 <= y2 && x2 <= plat::kCols) {
    if (explode) {
      const double midX = (x1 + x2) / 2.0, midY = (y1 + y2) / 2.0;
      const double stepX = (x2 - x1) / 20.0, stepY = (y2 - y1) / 20.0;
      double left = midX - stepX, right = midX + stepX;
      double top = midY - stepY, bottom = midY + stepY;
      auto tr = [](double v) { return static_cast<int>(std::trunc(v)); };
      while (x1 < tr(left) || x2 > tr(right) || y1 < tr(top) || y2 > tr(bottom)) {
        if (x1 > tr(left)) left = x1;
        if (x2 < tr(right)) right = x2;
        if (y1 > tr(top)) top = y1;
        if (y2 < tr(bottom)) bottom = y2;
        DrawOnce(tr(left), tr(top), tr(right), tr(bottom), frameCode, title);
        plat::DelayMs(ExplodeDelay);
        left -= stepX;
        right += stepX;
        top -= stepY;
        bottom += stepY;
      }
    }
    DrawOnce(x1, y1, x2, y2, frameCode, title);
  }

  plat::GotoXY(curX, curY);
}
