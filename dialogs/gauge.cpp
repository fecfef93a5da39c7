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
#include "table/record_hooks.h"
#include "table/workarea.h"

namespace {

constexpr uint8_t kFullBlock = 219;
constexpr uint8_t kHalfBlock = 221;
constexpr uint8_t kScaleDot = 249;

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

void Gauge::SetGauge(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                     const Text& title) {
  setLeft_ = left; setTop_ = top; setRight_ = right; setBottom_ = bottom;
  setFrame_ = frameStyle;
  int p = Upper(title).Pos(Text("WITHSCALE"));
  withScale_ = p > 0;
  if (withScale_) {
    setTitle_ = title.Copy(1, p - 1) + title.Copy(p + 9, Text::kMax);
    setTitle_.Cut(plat::kCols);
    if (Trim(setTitle_).empty()) setTitle_ = Text();
  } else {
    setTitle_ = title;
    setTitle_.Cut(plat::kCols);
  }
}

void Gauge::SetGaugeColors(uint8_t fFg, uint8_t fBg, uint8_t bFg, uint8_t bBg) {
  frameFg_ = fFg; frameBg_ = fBg; barFg_ = bFg; barBg_ = bBg;
}

void Gauge::StartGauge(WorkAreas& areas) {
  Text alias = Alias(areas);
  if (alias.empty()) return;
  const WorkArea& table = *areas.Current();
  if (RecCount(table) <= 1) return;

  const RowFirstGuard columnFirst(false);
  areas_ = &areas;
  bar_.alias = alias;
  int cursorX = plat::WhereX(), cursorY = plat::WhereY();

  bar_.left = setLeft_; bar_.top = setTop_; bar_.right = setRight_; bar_.bottom = setBottom_;
  if (bar_.bottom - bar_.top - 1 < 1) return;
  bar_.innerWidth = bar_.right - bar_.left - 1;

  Text scale;
  if (withScale_) scale = GaugeScale(bar_.innerWidth);
  bar_.scaleShown = !scale.empty();
  if (bar_.scaleShown) {
    bar_.innerWidth = scale.size() - 1;
    if (bar_.bottom - bar_.top < 3) bar_.bottom = bar_.top + 3;
  }

  PushColors();
  SetColors(frameFg_, frameBg_, frameFg_, frameBg_);
  DrawBox(uint8_t(bar_.left), uint8_t(bar_.top), uint8_t(bar_.right), uint8_t(bar_.bottom), setFrame_, setTitle_);
  if (bar_.scaleShown) {
    // The bar area narrows to the scale, centred in the box.
    int n = 0;
    while (bar_.right - (bar_.left + n) > bar_.innerWidth + 2) ++n;
    bar_.left += n / 2;
    bar_.right = bar_.left + bar_.innerWidth + 2;
    plat::ConsoleWindow win = plat::GetWindow();
    plat::SetWindow(1, 1, plat::kCols, ScreenHeight());
    SayAt(uint8_t(bar_.left + 1), uint8_t(bar_.bottom - 1), scale);
    plat::SetWindow(win.left, win.top, win.right, win.bottom);
  }
  PopColors();

  bar_.length = 2 * bar_.innerWidth;
  bar_.start = 2 * (bar_.left + 1);
  bar_.position = bar_.start;
  bar_.counter = 1;
  bar_.nextDraw = 0;
  bar_.lastRecord = RecNo(table);
  bar_.total = RecCount(table);
  // A gauge started again gives back the hook it found before it takes it
  // once more, so the one it found first is the one its end puts back.
  following_.reset();
  following_.emplace(areas.hooks.recordReadHook, [this] { GaugeStep(); });

  plat::GotoXY(cursorX, cursorY);
  bar_.active = true;
}

// Called for every record read, before the record's number is stored: cheap
// unless the bar grows.
void Gauge::GaugeStep() {
  if (!bar_.active) return;
  const WorkArea* wa = areas_->Current();
  if (wa == nullptr || !(wa->alias == bar_.alias)) return;
  if (bar_.position >= 2 * (bar_.right - 1)) return;
  int32_t record = wa->recNo;
  if (record == bar_.lastRecord) return;
  ++bar_.counter;
  bar_.lastRecord = record;
  if (bar_.counter < bar_.nextDraw) return;

  // (counter - 1) * length / (total - 1) rounded, halves away from zero, in
  // integers: the same as rounding the double quotient, which for a bar of
  // at most 255 half cells can never land on a half it is not exactly at.
  // A negative share (a box narrower than its frame) is 0 either way.
  const int64_t num = int64_t(bar_.counter - 1) * bar_.length;
  const int64_t den = int64_t(bar_.total) - 1;
  const int64_t rounded = (2 * num + den) / (2 * den);
  int d = rounded < 0 ? 0 : rounded > 255 ? 255 : int(rounded);
  // The share only grows with the counter: the next counter whose share
  // exceeds the bar that stands after this step, solved from the rounding
  // above, (2(c - 1)L + den) / 2den >= k. No length, no growth.
  const int64_t drawn = (d == 0 || bar_.start + d == bar_.position) ? bar_.position - bar_.start : d;
  bar_.nextDraw = bar_.length > 0
                      ? 1 + (den * (2 * (drawn + 1) - 1) + 2 * bar_.length - 1) / (2 * bar_.length)
                      : INT64_MAX;
  if (d == 0) return;
  // The same bar as drawn last time: nothing to write.
  if (bar_.start + d == bar_.position) return;

  PushColors();
  Text bar = Replicate(kFullBlock, (d - 1) / 2 + 1);
  if ((d - 1) % 2 == 1) bar.Add(kHalfBlock);
  SetColors(barFg_, frameBg_, 0, 0);

  int cursorX = plat::WhereX(), cursorY = plat::WhereY();
  const RowFirstGuard columnFirst(false);
  plat::ConsoleWindow win = plat::GetWindow();
  plat::SetWindow(1, 1, plat::kCols, plat::kRows);
  const uint16_t cursorShape = CursorShapeToSave();
  MsgHideCursor();

  if (bar.size() > bar_.innerWidth) bar.Cut(bar.size() - 1);
  int lastRow = bar_.scaleShown ? bar_.bottom - 2 : bar_.bottom - 1;
  for (int row = bar_.top + 1; row <= lastRow; ++row) SayAt(uint8_t(bar_.left + 1), uint8_t(row), bar);

  bar_.position = bar_.start + d;
  plat::SetWindow(win.left, win.top, win.right, win.bottom);
  PopColors();
  plat::GotoXY(cursorX, cursorY);
  plat::SetCursorShape(cursorShape);
}
