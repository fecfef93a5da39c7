// The scrolling list engine of the pick list and the tag list: window
// settings, drawing, the bar, scrolling by one line, the keys and the
// first-letter search. While a list runs, RowFirstCoords is true, so every
// position handed to SayAt, PaintAttr and DrawBox here is (row, column) from 0.
#include "dialogs/list_engine.h"

#include <cstdint>
#include <utility>

#include "entry/prompt.h"
#include "base/text_helpers.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/draw_box.h"
#include "screen/video.h"
#include "screen/window_stack.h"

namespace {

// The list's commands: the control codes of the WordStar cursor keys, which
// the cursor keys become, and End.
enum : uint8_t {
  kListHome = keys::Ctrl('A'),
  kListUp = keys::Ctrl('E'),
  kListPgUp = keys::Ctrl('R'),
  kListLeft = keys::Ctrl('S'),
  kListRight = keys::Ctrl('D'),
  kListEnd = 255,
  kListDown = keys::Ctrl('X'),
  kListPgDn = keys::Ctrl('C'),
};

void WholeScreenWindow() { plat::SetWindow(1, 1, plat::kCols, ScreenHeight()); }

// The horizontal line of the bottom frame edge for a frame style.
uint8_t FrameLine(uint8_t style) {
  switch (style & frame::kStyleBits) {
    case 0: return ' ';
    case 2: case 5: return 205;
    case 3: return 220;
    default: return 196;
  }
}

bool Qualifies(uint8_t key) {
  uint8_t k = UpCase(key);
  return (k >= 33 && k <= 96) || (k >= 123 && k <= 126);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int ListEngine::InnerWidth() const { return win_.right - win_.left - 1; }
int ListEngine::Rows() const { return win_.bottom - win_.top - 1; }

// The 0-based screen row of item i (top <= i <= bottom).
uint8_t ListEngine::ItemRow(int32_t item) const { return uint8_t(win_.top + 1 + (item - top)); }
uint8_t ListEngine::FirstInnerColumn() const { return uint8_t(win_.left + 1); }

// The console window over the inner area (screen terms).
void ListEngine::InnerWindow() const { plat::SetWindow(win_.left + 2, win_.top + 2, win_.right, win_.bottom); }

// A row drawn again shows the mark of a tagged item, as tagging drew it.
void ListEngine::WriteItemText(int32_t item, const Text& text) {
  SayAt(ItemRow(item), FirstInnerColumn(), text);
  if (tagList_ && marked && marked(item)) ListMarkCell(item, kTagMark);
}

void ListEngine::WriteItem(int32_t item) { WriteItemText(item, ShownText(item)); }

// The bar colours, or the normal ones, over the current item's row.
void ListEngine::PaintBar(uint8_t barFgNow, uint8_t barBgNow) {
  if (Rows() < 1 || InnerWidth() < 1) return;  // no inner cell to paint
  uint8_t row = ItemRow(current);
  if (tagList_) {
    if (win_.textWidth > 1)
      PaintAttr(row, uint8_t(win_.left + 2), uint8_t(win_.textWidth - 1), barFgNow, barBgNow);
    PaintAttr(row, FirstInnerColumn(), 1, uint8_t(Colors.SelectAttr & 0x0F), bg);
  } else {
    PaintAttr(row, FirstInnerColumn(), uint8_t(InnerWidth()), barFgNow, barBgNow);
  }
}

bool ListEngine::Matches(int32_t item, uint8_t key) {
  Text t = LTrim(ShownText(item));
  return !t.empty() && UpCase(t[0]) == UpCase(key);
}

// Blanks the inner area in the list's colours: a box of frame code 0 over it.
void ListEngine::ClearInnerArea() {
  if (Rows() < 1 || InnerWidth() < 1) return;
  uint8_t oldExplode = ExplodeMode;
  ExplodeMode = 1;
  DrawBox(uint8_t(win_.top + 1), uint8_t(win_.left + 1), uint8_t(win_.bottom - 1), uint8_t(win_.right - 1), 0,
          Text());
  ExplodeMode = oldExplode;
}

void SetListWindow(ListWindow& w, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                   uint8_t frameStyle, const Text& title, int textWidthDelta) {
  uint8_t maxRow = uint8_t(ScreenHeight() - 1);
  auto row = [maxRow](uint8_t r) { uint8_t v = uint8_t(r - 1); return v > maxRow ? maxRow : v; };
  auto col = [](uint8_t c) { uint8_t v = uint8_t(c - 1); return v > kLastColumn ? kLastColumn : v; };
  w.top = row(top);
  w.bottom = row(bottom);
  w.left = col(left);
  w.right = col(right);
  if (w.top > w.bottom) std::swap(w.top, w.bottom);
  if (w.left > w.right) std::swap(w.left, w.right);
  w.frameStyle = frameStyle;
  w.title = title;
  w.title.Cut(plat::kCols);
  w.textWidth = int16_t(w.right - w.left - 1 + textWidthDelta);
  if (w.title.size() > w.textWidth) {
    int r = w.left + w.title.size() + 1;
    w.right = uint8_t(r > kLastColumn ? kLastColumn : r);
    w.textWidth = int16_t(w.right - w.left - 1 + textWidthDelta);
  }
}

Text ListEngine::ShownText(int32_t item) {
  int32_t i = item;
  Text t = itemText_(i);
  return t.Cut(InnerWidth() - (tagList_ ? 3 : 1));
}

void ListEngine::ListMarkCell(int32_t item, uint8_t ch) {
  uint8_t row = ItemRow(item);
  SayAt(row, FirstInnerColumn(), Text::Byte(ch));
  PaintAttr(row, FirstInnerColumn(), 1, uint8_t(Colors.SelectAttr & 0x0F), bg);
}

uint8_t ReadListKey() {
  uint8_t key = GetKey();
  if (key != keys::kExtended) return key;
  switch (GetKey()) {
    case keys::kScanHome: return kListHome;
    case keys::kScanUp: return kListUp;
    case keys::kScanPgUp: return kListPgUp;
    case keys::kScanLeft: return kListLeft;
    case keys::kScanRight: return kListRight;
    case keys::kScanEnd: return kListEnd;
    case keys::kScanDown: return kListDown;
    case keys::kScanPgDn: return kListPgDn;
    default: return 0;
  }
}

void ListEngine::ListBarOn() { PaintBar(barFg, barBg); }
void ListEngine::ListBarOff() { PaintBar(fg, bg); }

void ListEngine::DrawListPage() {
  int rows = Rows();
  top = Clamp(start - rows / 2, first, INT32_MAX);
  bottom = Clamp(top + rows - 1, INT32_MIN, last);
  for (int32_t i = top; i <= bottom; ++i) WriteItem(i);
}

void ListEngine::DrawScrollArrows() {
  if (last - first + 1 <= Rows()) return;
  Text arrows;
  uint8_t line = FrameLine(win_.frameStyle);
  if (current == first)
    arrows.Add(line).Add(kArrowDown);
  else if (current == last)
    arrows.Add(kArrowUp).Add(line);
  else
    arrows.Add(kArrowUp).Add(kArrowDown);
  SayAt(win_.bottom, uint8_t(win_.right - 3), arrows);
}

void ListEngine::ListUp() {
  ListBarOff();
  current = Clamp(current - 1, first, INT32_MAX);
  if (current < top && Rows() >= 1) {
    // Scroll down one line: the console shifts the inner rows.
    InnerWindow();
    plat::GotoXY(1, 1);
    plat::InsLine();
    WholeScreenWindow();
    top = Clamp(top - 1, first, INT32_MAX);
    bottom = Clamp(top + Rows() - 1, INT32_MIN, last);
    WriteItem(top);
    current = top;
  }
  ListBarOn();
}

void ListEngine::ListDown() {
  ListBarOff();
  current = Clamp(current + 1, INT32_MIN, last);
  if (current > bottom && Rows() >= 1) {
    bottom = Clamp(bottom + 1, INT32_MIN, last);
    top = bottom - Rows() + 1;
    Text text = ShownText(bottom);
    if (!Trim(text).empty()) {
      // Scroll up one line: a line end on the inner area's last row.
      InnerWindow();
      plat::GotoXY(1, Rows());
      plat::WriteLn();
      WholeScreenWindow();
      WriteItemText(bottom, text);
    }
    current = bottom;
  }
  ListBarOn();
}

void ListEngine::ListHome() {
  ListBarOff();
  start = first;
  ClearInnerArea();
  DrawListPage();
  current = first;
  ListBarOn();
}

void ListEngine::ListEnd() {
  do {
    ListDown();
  } while (current != last && !KeyAvailable());
}

void ListEngine::ListPageUp() {
  for (int i = Rows(); i > 0; --i) ListUp();
}

void ListEngine::ListPageDown() {
  for (int i = Rows(); i > 0; --i) ListDown();
}

// Where a search for `key` ends: the next item after the current one that
// starts with it; failing that (the walk down reached the last item), the
// search goes round, from the first item, to the first one that starts with
// it before the current item, or back to the current item. On the last item
// the walk down stays there, so it is tried itself first.
ListEngine::SearchEnd ListEngine::SearchTarget(uint8_t key) {
  int32_t origin = current;
  for (int32_t i = origin < last ? origin + 1 : last; i <= last; ++i)
    if (Matches(i, key)) return {i, false};
  for (int32_t i = first; i < origin; ++i)
    if (Matches(i, key)) return {i, true};
  return {origin, true};
}

// The items are walked without drawing; then the bar moves to the item
// found, on the page the bar running to it would leave: the page shown when
// it is there and the search did not go round; otherwise the page that ends
// with it, or the first page when it is on that one (as ListHome and the
// steps down from the first item leave it). Keys typed meanwhile stay in the
// keyboard buffer.
void ListEngine::SearchByLetter(uint8_t key) {
  if (!Qualifies(key)) return;
  const SearchEnd end = SearchTarget(key);
  const int32_t target = end.item;
  ListBarOff();
  if (end.round || target < top || target > bottom) {
    const int32_t pageTop = Clamp(target - Rows() + 1, first, INT32_MAX);
    if (pageTop != top || end.round) {
      top = pageTop;
      bottom = Clamp(top + Rows() - 1, INT32_MIN, last);
      ClearInnerArea();
      for (int32_t i = top; i <= bottom; ++i) WriteItem(i);
    }
  }
  current = target;
  ListBarOn();
}

void ListEngine::ListSetupColors() {
  PushColors();
  SetColors(win_.fg, win_.bg, win_.barFg, win_.barBg);
  GetColors(fg, bg, barFg, barBg);
  if (barFg == fg && barBg == bg) {
    barFg = bg;
    barBg = fg;
  }
}

bool ListEngine::ListSaveScreen() {
  int left = win_.left + 1, upper = win_.top + 1, right = win_.right + 1, lower = win_.bottom + 1;
  if (win_.frameStyle & frame::kShadow) {
    right += 3;
    lower += 1;
  }
  if (right > plat::kCols) right = plat::kCols;
  if (lower > ScreenHeight()) lower = ScreenHeight();
  SaveRect(saved_.rect, uint8_t(left), uint8_t(upper), uint8_t(right), uint8_t(lower));
  return saved_.rect.buffer != nullptr;
}

void ListEngine::ListRestoreScreen() {
  RestoreRect(saved_.rect);
  RestoreCursorShape(savedCursorShape_);
}

ListEngine::ListEngine(ListWindow& window, bool tagList, ItemTextFunc itemText, int32_t firstItem,
                       int32_t lastItem, int32_t startItem)
    : win_(window),
      tagList_(tagList),
      itemText_(std::move(itemText)),
      callerX_(plat::WhereX()),
      callerY_(plat::WhereY()),
      callerWindow_(plat::GetWindow()),
      rowFirst_(true) {
  ListSetupColors();
  WholeScreenWindow();
  first = firstItem;
  last = lastItem;
  if (first > last) std::swap(first, last);
  start = startItem;
  if (start < first) start = first;
  if (start > last) start = last;
}

ListEngine::~ListEngine() {
  if (opening_.Unwinding()) return;
  plat::SetWindow(callerWindow_.left, callerWindow_.top, callerWindow_.right, callerWindow_.bottom);
  plat::GotoXY(callerX_, callerY_);
  PopColors();
}

void ListEngine::ListOpen() {
  DrawBox(win_.top, win_.left, win_.bottom, win_.right, win_.frameStyle, win_.title);
  DrawListPage();
  current = start;
  SaveCursorShape(savedCursorShape_);
  HideCursor();
  ListBarOn();
}

uint8_t ListEngine::ListRunLoop(const std::function<void()>& onSpace) {
  ListOpen();
  for (;;) {
    DrawScrollArrows();
    if (win_.keyWait) win_.keyWait();
    uint8_t command = ReadListKey();
    switch (command) {
      case kListUp: ListUp(); break;
      case kListDown: ListDown(); break;
      case kListPgUp: ListPageUp(); break;
      case kListPgDn: ListPageDown(); break;
      case kListHome: ListHome(); break;
      case kListEnd: ListEnd(); break;
      case keys::kSpace: if (onSpace) onSpace(); break;
      default: break;
    }
    SearchByLetter(command);
    if (command == keys::kEnter || command == keys::kEsc) return command;
  }
}
