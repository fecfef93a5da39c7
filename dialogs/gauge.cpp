// The progress gauge: a framed box whose inner rows fill with a bar of block
// characters as the records of the followed table are read.
#include "dialogs/gauge.h"

#include <cstdint>
#include <string>

#include "dialogs/message.h"
#include "base/text_helpers.h"
#include "platform/pc.h"
#include "runtime/country_text.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/draw_box.h"
#include "screen/video.h"
#include "table/navigation.h"
#include "table/workarea.h"

namespace {

constexpr uint8_t kFullBlock = 219;
constexpr uint8_t kHalfBlock = 221;
constexpr uint8_t kScaleDot = 249;

// Settings.
uint8_t setLeft = 10, setTop = 12, setRight = 70, setBottom = 14;
uint8_t setFrame = 1;
Text setTitle;
bool withScale = false;
uint8_t frameFg = 7, frameBg = 0, barFg = 7, barBg = 0;

// State of the started gauge; the rectangle is the one the bar uses.
struct GaugeState {
  const WorkAreas* areas = nullptr;  // whose current table it follows
  Text alias;
  bool active = false;
  bool scaleShown = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  int innerWidth = 0;
  int length = 0;    // half cells
  int start = 0;     // half-cell position of the bar's left edge
  int position = 0;  // start + half cells drawn
  int32_t counter = 1;
  int32_t lastRecord = 0;
  int32_t total = 0;
  int64_t nextDraw = 0;  // below this counter the bar cannot have grown
};
GaugeState g;

// Labels from 0 to 100% in `step` steps, `dots` scale dots between them.
Text ScaleText(int step, int dots) {
  Text t;
  for (int v = 0; v <= 100; v += step) {
    if (v > 0) t += Replicate(kScaleDot, dots);
    t += Text(std::to_string(v));
  }
  return t + "%";
}

}  // namespace

Text GaugeScale(int innerWidth) {
  if (innerWidth >= 73 && innerWidth <= 78) return ScaleText(10, 5);
  if (innerWidth >= 63 && innerWidth <= 72) return ScaleText(10, 4);
  if (innerWidth >= 53 && innerWidth <= 62) return ScaleText(10, 3);
  if (innerWidth >= 43 && innerWidth <= 52) return ScaleText(10, 2);
  if (innerWidth >= 33 && innerWidth <= 42) return ScaleText(10, 1);
  if (innerWidth >= 23 && innerWidth <= 32) return ScaleText(20, 2);
  if (innerWidth >= 19 && innerWidth <= 22) return ScaleText(25, 2);
  if (innerWidth >= 15 && innerWidth <= 18) return ScaleText(25, 1);
  if (innerWidth >= 11 && innerWidth <= 14) return ScaleText(50, 2);
  return Text();
}

void InitGauge() {
  setLeft = 10; setTop = 12; setRight = 70; setBottom = 14;
  setFrame = 1;
  setTitle = Text();
  withScale = false;
  frameFg = 7; frameBg = 0; barFg = 7; barBg = 0;
  g = GaugeState();
}

void SetGauge(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
              const Text& title) {
  setLeft = left; setTop = top; setRight = right; setBottom = bottom;
  setFrame = frameStyle;
  int p = Upper(title).Pos(Text("WITHSCALE"));
  withScale = p > 0;
  if (withScale) {
    setTitle = title.Copy(1, p - 1) + title.Copy(p + 9, Text::kMax);
    setTitle.Cut(80);
    if (Trim(setTitle).empty()) setTitle = Text();
  } else {
    setTitle = title;
    setTitle.Cut(80);
  }
}

void SetGaugeColors(uint8_t fFg, uint8_t fBg, uint8_t bFg, uint8_t bBg) {
  frameFg = fFg; frameBg = fBg; barFg = bFg; barBg = bBg;
}

void StartGauge(WorkAreas& areas) {
  Text alias = Alias(areas);
  if (alias.empty()) return;
  const WorkArea& table = *areas.Current();
  if (RecCount(table) <= 1) return;

  const RowFirstGuard columnFirst(false);
  g.areas = &areas;
  g.alias = alias;
  int cursorX = plat::WhereX(), cursorY = plat::WhereY();

  g.left = setLeft; g.top = setTop; g.right = setRight; g.bottom = setBottom;
  if (g.bottom - g.top - 1 < 1) return;
  g.innerWidth = g.right - g.left - 1;

  Text scale;
  if (withScale) scale = GaugeScale(g.innerWidth);
  g.scaleShown = !scale.empty();
  if (g.scaleShown) {
    g.innerWidth = scale.size() - 1;
    if (g.bottom - g.top < 3) g.bottom = g.top + 3;
  }

  PushColors();
  SetColors(frameFg, frameBg, frameFg, frameBg);
  DrawBox(uint8_t(g.left), uint8_t(g.top), uint8_t(g.right), uint8_t(g.bottom), setFrame, setTitle);
  if (g.scaleShown) {
    // The bar area narrows to the scale, centred in the box.
    int n = 0;
    while (g.right - (g.left + n) > g.innerWidth + 2) ++n;
    g.left += n / 2;
    g.right = g.left + g.innerWidth + 2;
    plat::ConsoleWindow win = plat::GetWindow();
    plat::SetWindow(1, 1, 80, ScreenHeight());
    SayAt(uint8_t(g.left + 1), uint8_t(g.bottom - 1), scale);
    plat::SetWindow(win.left, win.top, win.right, win.bottom);
  }
  PopColors();

  g.length = 2 * g.innerWidth;
  g.start = 2 * (g.left + 1);
  g.position = g.start;
  g.counter = 1;
  g.nextDraw = 0;
  g.lastRecord = RecNo(table);
  g.total = RecCount(table);
  // For the rest of the run: the hook goes with the work areas.
  areas.hooks.recordReadHook = GaugeStep;

  plat::GotoXY(cursorX, cursorY);
  g.active = true;
}

// Called for every record read, before the record's number is stored: cheap
// unless the bar grows.
void GaugeStep() {
  if (!g.active) return;
  const WorkArea* wa = g.areas->Current();
  if (wa == nullptr || !(wa->alias == g.alias)) return;
  if (g.position >= 2 * (g.right - 1)) return;
  int32_t record = wa->recNo;
  if (record == g.lastRecord) return;
  ++g.counter;
  g.lastRecord = record;
  if (g.counter < g.nextDraw) return;

  // (counter - 1) * length / (total - 1) rounded, halves away from zero, in
  // integers: the same as rounding the double quotient, which for a bar of
  // at most 255 half cells can never land on a half it is not exactly at.
  // A negative share (a box narrower than its frame) is 0 either way.
  const int64_t num = int64_t(g.counter - 1) * g.length;
  const int64_t den = int64_t(g.total) - 1;
  const int64_t rounded = (2 * num + den) / (2 * den);
  int d = rounded < 0 ? 0 : rounded > 255 ? 255 : int(rounded);
  // The share only grows with the counter: the next counter whose share
  // exceeds the bar that stands after this step, solved from the rounding
  // above, (2(c - 1)L + den) / 2den >= k. No length, no growth.
  const int64_t drawn = (d == 0 || g.start + d == g.position) ? g.position - g.start : d;
  g.nextDraw = g.length > 0 ? 1 + (den * (2 * (drawn + 1) - 1) + 2 * g.length - 1) / (2 * g.length)
                            : INT64_MAX;
  if (d == 0) return;
  // The same bar as drawn last time: nothing to write.
  if (g.start + d == g.position) return;

  PushColors();
  Text bar = Replicate(kFullBlock, (d - 1) / 2 + 1);
  if ((d - 1) % 2 == 1) bar.Add(kHalfBlock);
  SetColors(barFg, frameBg, 0, 0);

  int cursorX = plat::WhereX(), cursorY = plat::WhereY();
  const RowFirstGuard columnFirst(false);
  plat::ConsoleWindow win = plat::GetWindow();
  plat::SetWindow(1, 1, 80, 25);
  MsgSaveCursor();
  MsgHideCursor();

  if (bar.size() > g.innerWidth) bar.Cut(bar.size() - 1);
  int lastRow = g.scaleShown ? g.bottom - 2 : g.bottom - 1;
  for (int row = g.top + 1; row <= lastRow; ++row) SayAt(uint8_t(g.left + 1), uint8_t(row), bar);

  g.position = g.start + d;
  plat::SetWindow(win.left, win.top, win.right, win.bottom);
  PopColors();
  plat::GotoXY(cursorX, cursorY);
  MsgRestoreCursor();
}
