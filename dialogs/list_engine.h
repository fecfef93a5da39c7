#pragma once
// The scrolling list engine shared by the pick list and the tag list.
#include <cstdint>
#include <functional>
#include "base/text.h"
#include "base/unwinding.h"
#include "platform/pc.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "screen/window_stack.h"

// The text of item `item` (up to 255 characters); the caller binds in
// wherever its items are.
using ItemTextFunc = std::function<Text(int32_t& item)>;

// One list's window and colours, kept between its runs.
struct ListWindow {
  uint8_t top = 10, bottom = 20, left = 10, right = 30;  // 0-based
  uint8_t fg = 7, bg = 0, barFg = 0, barBg = 7;
  uint8_t frameStyle = 1;
  Text title;
  int16_t textWidth = 19;
  // Called before each key read of a running list (and of the pick list's
  // "No Files" box), with it on screen; tests take their pictures there.
  std::function<void()> keyWait;
};

// The tag list's mark, shown in the mark column of a tagged item's row.
constexpr uint8_t kTagMark = 16;
// The scroll indicator's arrows.
constexpr uint8_t kArrowUp = 24;
constexpr uint8_t kArrowDown = 25;
// The last screen column, counted from 0 as a list window's columns are.
constexpr uint8_t kLastColumn = plat::kCols - 1;

// Applies the window-setting rules; textWidthDelta is 0 (pick) or -1 (tag).
void SetListWindow(ListWindow& w, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                   uint8_t frameStyle, const Text& title, int textWidthDelta);
uint8_t ReadListKey();

// One run of a list over the items first..last of `itemText` in `window`,
// and the list's state while it runs. The object takes over the caller's
// settings at its start: the cursor and console window are kept, the list
// draws in screen terms over the whole screen, RowFirstCoords is true, and
// the list's colours are pushed (ListSetupColors). Its end gives them back
// (console window, cursor, colours, then RowFirstCoords), unless a halt is
// unwinding the run: the last screen then stays and only RowFirstCoords and
// the memory come back.
class ListEngine {
 public:
  // The items first..last in either order, `start` moved inside them.
  ListEngine(ListWindow& window, bool tagList, ItemTextFunc itemText, int32_t first, int32_t last,
             int32_t start);
  ListEngine(const ListEngine&) = delete;
  ListEngine& operator=(const ListEngine&) = delete;
  ~ListEngine();

  void ListBarOn();
  void ListBarOff();
  void DrawListPage();
  void DrawScrollArrows();
  void ListUp();
  void ListDown();
  void ListHome();
  void ListEnd();
  void ListPageUp();
  void ListPageDown();
  void SearchByLetter(uint8_t key);
  Text ShownText(int32_t item);  // the item's text cut to the shown width
  // Writes `ch` into the mark column of a shown item's row, in the mark
  // colours (the foreground of SelectAttr on the normal background).
  void ListMarkCell(int32_t item, uint8_t ch);
  // Saves the screen under the list's frame; false when there is no memory.
  bool ListSaveScreen();
  // Puts back the screen under the frame and the cursor shape the run's
  // opening (ListOpen) saved.
  void ListRestoreScreen();
  // The frame, the first page and the bar: the run loop's opening.
  void ListOpen();
  // The run loop; `onSpace` (tag list) is called for Space. Returns the last
  // command (13 or 27).
  uint8_t ListRunLoop(const std::function<void()>& onSpace);

  // The items the list shows, the first and last on the page, the one under
  // the bar and the one it opens on.
  int32_t first = 1, last = 1;
  int32_t top = 1, bottom = 1, current = 1, start = 1;
  // Tag list: the items whose rows show the mark when drawn again.
  std::function<bool(int32_t item)> marked;
  // The colours in force for the run.
  uint8_t fg = 7, bg = 0, barFg = 0, barBg = 7;

 private:
  // Colours in force for a run (PushColors, SetColors, GetColors, reversal).
  void ListSetupColors();
  int InnerWidth() const;
  int Rows() const;
  uint8_t ItemRow(int32_t item) const;
  uint8_t FirstInnerColumn() const;
  void InnerWindow() const;
  void WriteItemText(int32_t item, const Text& text);
  void WriteItem(int32_t item);
  void PaintBar(uint8_t barFgNow, uint8_t barBgNow);
  bool Matches(int32_t item, uint8_t key);
  void ClearInnerArea();
  struct SearchEnd {
    int32_t item;
    bool round;  // the search went round from the first item
  };
  SearchEnd SearchTarget(uint8_t key);

  ListWindow& win_;
  bool tagList_;
  ItemTextFunc itemText_;
  uint16_t savedCursorShape_ = 0;
  SavedArea saved_;
  // What the run took over from the caller, given back at its end.
  UnwindWatch opening_;
  int callerX_, callerY_;
  plat::ConsoleWindow callerWindow_;
  RowFirstGuard rowFirst_;
};
