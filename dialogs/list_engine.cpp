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

ListWindow PickWindow;
ListWindow TagWindow;
ListState List;
void (*ListKeyHook)() = nullptr;

namespace {

ListWindow& Win() { return *List.window; }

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

int InnerWidth() { return Win().right - Win().left - 1; }
int Rows() { return Win().bottom - Win().top - 1; }

// The 0-based screen row of item i (top <= i <= bottom).
uint8_t ItemRow(int32_t item) { return uint8_t(Win().top + 1 + (item - List.top)); }
uint8_t FirstInnerColumn() { return uint8_t(Win().left + 1); }

void WholeScreenWindow() { plat::SetWindow(1, 1, plat::kCols, ScreenHeight()); }

// The console window over the inner area (screen terms).
void InnerWindow() {
  plat::SetWindow(Win().left + 2, Win().top + 2, Win().right, Win().bottom);
}

// A row drawn again shows the mark of a tagged item, as tagging drew it.
void WriteItemText(int32_t item, const Text& text) {
  SayAt(ItemRow(item), FirstInnerColumn(), text);
  if (List.tagList && List.marked && List.marked(item)) ListMarkCell(item, kTagMark);
}

void WriteItem(int32_t item) { WriteItemText(item, ShownText(item)); }

// The bar colours, or the normal ones, over the current item's row.
void PaintBar(uint8_t fg, uint8_t bg) {
  if (Rows() < 1 || InnerWidth() < 1) return;  // no inner cell to paint
  uint8_t row = ItemRow(List.current);
  if (List.tagList) {
    if (Win().textWidth > 1) PaintAttr(row, uint8_t(Win().left + 2), uint8_t(Win().textWidth - 1), fg, bg);
    PaintAttr(row, FirstInnerColumn(), 1, uint8_t(Colors.SelectAttr & 0x0F), List.bg);
  } else {
    PaintAttr(row, FirstInnerColumn(), uint8_t(InnerWidth()), fg, bg);
  }
}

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

bool Matches(int32_t item, uint8_t key) {
  Text t = LTrim(ShownText(item));
  return !t.empty() && UpCase(t[0]) == UpCase(key);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Blanks the inner area in the list's colours: a box of frame code 0 over it.
void ClearInnerArea() {
  if (Rows() < 1 || InnerWidth() < 1) return;
  uint8_t oldExplode = ExplodeMode;
  ExplodeMode = 1;
  DrawBox(uint8_t(Win().top + 1), uint8_t(Win().left + 1), uint8_t(Win().bottom - 1),
          uint8_t(Win().right - 1), 0, Text());
  ExplodeMode = oldExplode;
}

}  // namespace

void InitLists() {
  // A list ended by the end of the program keeps its saved screen: give it back.
  if (List.saved.buffer) plat::FreeMem(List.saved.buffer, List.saved.size);
  PickWindow = ListWindow();
  PickWindow.textWidth = 19;
  TagWindow = ListWindow();
  TagWindow.textWidth = 18;
  List = ListState();
  ListKeyHook = nullptr;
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

Text ShownText(int32_t item) {
  int32_t i = item;
  Text t = List.itemText(i);
  return t.Cut(InnerWidth() - (List.tagList ? 3 : 1));
}

void ListMarkCell(int32_t item, uint8_t ch) {
  uint8_t row = ItemRow(item);
  SayAt(row, FirstInnerColumn(), Text::Byte(ch));
  PaintAttr(row, FirstInnerColumn(), 1, uint8_t(Colors.SelectAttr & 0x0F), List.bg);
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

void ListBarOn() { PaintBar(List.barFg, List.barBg); }
void ListBarOff() { PaintBar(List.fg, List.bg); }

void DrawListPage() {
  int rows = Rows();
  List.top = Clamp(List.start - rows / 2, List.first, INT32_MAX);
  List.bottom = Clamp(List.top + rows - 1, INT32_MIN, List.last);
  for (int32_t i = List.top; i <= List.bottom; ++i) WriteItem(i);
}

void DrawScrollArrows() {
  if (List.last - List.first + 1 <= Rows()) return;
  Text arrows;
  uint8_t line = FrameLine(Win().frameStyle);
  if (List.current == List.first)
    arrows.Add(line).Add(kArrowDown);
  else if (List.current == List.last)
    arrows.Add(kArrowUp).Add(line);
  else
    arrows.Add(kArrowUp).Add(kArrowDown);
  SayAt(Win().bottom, uint8_t(Win().right - 3), arrows);
}

void ListUp() {
  ListBarOff();
  List.current = Clamp(List.current - 1, List.first, INT32_MAX);
  if (List.current < List.top && Rows() >= 1) {
    // Scroll down one line: the console shifts the inner rows.
    InnerWindow();
    plat::GotoXY(1, 1);
    plat::InsLine();
    WholeScreenWindow();
    List.top = Clamp(List.top - 1, List.first, INT32_MAX);
    List.bottom = Clamp(List.top + Rows() - 1, INT32_MIN, List.last);
    WriteItem(List.top);
    List.current = List.top;
  }
  ListBarOn();
}

void ListDown() {
  ListBarOff();
  List.current = Clamp(List.current + 1, INT32_MIN, List.last);
  if (List.current > List.bottom && Rows() >= 1) {
    List.bottom = Clamp(List.bottom + 1, INT32_MIN, List.last);
    List.top = List.bottom - Rows() + 1;
    Text text = ShownText(List.bottom);
    if (!Trim(text).empty()) {
      // Scroll up one line: a line end on the inner area's last row.
      InnerWindow();
      plat::GotoXY(1, Rows());
      plat::WriteLn();
      WholeScreenWindow();
      WriteItemText(List.bottom, text);
    }
    List.current = List.bottom;
  }
  ListBarOn();
}

void ListHome() {
  ListBarOff();
  List.start = List.first;
  ClearInnerArea();
  DrawListPage();
  List.current = List.first;
  ListBarOn();
}

void ListEnd() {
  do {
    ListDown();
  } while (List.current != List.last && !KeyAvailable());
}

void ListPageUp() {
  for (int i = Rows(); i > 0; --i) ListUp();
}

void ListPageDown() {
  for (int i = Rows(); i > 0; --i) ListDown();
}

namespace {

// Where a search for `key` ends: the next item after the current one that
// starts with it; failing that (the walk down reached the last item), the
// search goes round, from the first item, to the first one that starts with
// it before the current item, or back to the current item. On the last item
// the walk down stays there, so it is tried itself first.
struct SearchEnd {
  int32_t item;
  bool round;  // the search went round from the first item
};

SearchEnd SearchTarget(uint8_t key) {
  int32_t origin = List.current;
  for (int32_t i = origin < List.last ? origin + 1 : List.last; i <= List.last; ++i)
    if (Matches(i, key)) return {i, false};
  for (int32_t i = List.first; i < origin; ++i)
    if (Matches(i, key)) return {i, true};
  return {origin, true};
}

}  // namespace

// The items are walked without drawing; then the bar moves to the item
// found, on the page the bar running to it would leave: the page shown when
// it is there and the search did not go round; otherwise the page that ends
// with it, or the first page when it is on that one (as ListHome and the
// steps down from the first item leave it). Keys typed meanwhile stay in the
// keyboard buffer.
void SearchByLetter(uint8_t key) {
  if (!Qualifies(key)) return;
  const SearchEnd end = SearchTarget(key);
  const int32_t target = end.item;
  ListBarOff();
  if (end.round || target < List.top || target > List.bottom) {
    const int32_t top = Clamp(target - Rows() + 1, List.first, INT32_MAX);
    if (top != List.top || end.round) {
      List.top = top;
      List.bottom = Clamp(List.top + Rows() - 1, INT32_MIN, List.last);
      ClearInnerArea();
      for (int32_t i = List.top; i <= List.bottom; ++i) WriteItem(i);
    }
  }
  List.current = target;
  ListBarOn();
}

void ListSetupColors() {
  PushColors();
  SetColors(Win().fg, Win().bg, Win().barFg, Win().barBg);
  GetColors(List.fg, List.bg, List.barFg, List.barBg);
  if (List.barFg == List.fg && List.barBg == List.bg) {
    List.barFg = List.bg;
    List.barBg = List.fg;
  }
}

bool ListSaveScreen() {
  int left = Win().left + 1, top = Win().top + 1, right = Win().right + 1, bottom = Win().bottom + 1;
  if (Win().frameStyle & frame::kShadow) {
    right += 3;
    bottom += 1;
  }
  if (right > plat::kCols) right = plat::kCols;
  if (bottom > ScreenHeight()) bottom = ScreenHeight();
  SaveRect(List.saved, uint8_t(left), uint8_t(top), uint8_t(right), uint8_t(bottom));
  return List.saved.buffer != nullptr;
}

void ListRestoreScreen() {
  RestoreRect(List.saved);
  RestoreCursorShape(List.savedCursorShape);
}

ListCaller BeginListRun(ListWindow& window, bool tagList, ItemTextFunc itemText, int32_t first, int32_t last,
                        int32_t start) {
  List.window = &window;
  List.tagList = tagList;
  ListCaller caller{plat::WhereX(), plat::WhereY(), plat::GetWindow(), RowFirstGuard(true)};
  ListSetupColors();
  WholeScreenWindow();

  List.itemText = itemText;
  List.marked = nullptr;
  List.first = first;
  List.last = last;
  if (List.first > List.last) std::swap(List.first, List.last);
  List.start = start;
  if (List.start < List.first) List.start = List.first;
  if (List.start > List.last) List.start = List.last;
  return caller;
}

void EndListRun(const ListCaller& caller) {
  plat::SetWindow(caller.window.left, caller.window.top, caller.window.right, caller.window.bottom);
  plat::GotoXY(caller.cursorX, caller.cursorY);
  PopColors();
}

void ListOpen() {
  DrawBox(Win().top, Win().left, Win().bottom, Win().right, Win().frameStyle, Win().title);
  DrawListPage();
  List.current = List.start;
  SaveCursorShape(List.savedCursorShape);
  HideCursor();
  ListBarOn();
}

uint8_t ListRunLoop(void (*onSpace)()) {
  ListOpen();
  for (;;) {
    DrawScrollArrows();
    if (ListKeyHook) ListKeyHook();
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
