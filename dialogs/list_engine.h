#pragma once
// The scrolling list engine shared by the pick list and the tag list.
#include <cstdint>
#include "base/text.h"
#include "platform/pc.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "screen/window_stack.h"

using ItemTextFunc = Text (*)(int32_t& item);

struct ListWindow {
  uint8_t top = 10, bottom = 20, left = 10, right = 30;  // 0-based
  uint8_t fg = 7, bg = 0, barFg = 0, barBg = 7;
  uint8_t frameStyle = 1;
  Text title;
  int16_t textWidth = 19;
};

struct ListState {
  ListWindow* window = nullptr;
  bool tagList = false;
  int32_t first = 1, last = 1;
  int32_t top = 1, bottom = 1, current = 1, start = 1;
  ItemTextFunc itemText = nullptr;
  bool (*marked)(int32_t item) = nullptr;  // tag list: the items that show the mark
  uint8_t fg = 7, bg = 0, barFg = 0, barBg = 7;
  uint16_t savedCursorShape = 0;
  SavedRect saved;
};

// The tag list's mark, shown in the mark column of a tagged item's row.
constexpr uint8_t kTagMark = 16;
// The scroll indicator's arrows.
constexpr uint8_t kArrowUp = 24;
constexpr uint8_t kArrowDown = 25;
// The last screen column, counted from 0 as a list window's columns are.
constexpr uint8_t kLastColumn = plat::kCols - 1;

extern ListWindow PickWindow;
extern ListWindow TagWindow;
extern ListState List;

void InitLists();  // both windows back to their start-up settings
// Applies the window-setting rules; textWidthDelta is 0 (pick) or -1 (tag).
void SetListWindow(ListWindow& w, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                   uint8_t frameStyle, const Text& title, int textWidthDelta);
uint8_t ReadListKey();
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
// Colours in force for a run (PushColors, SetColors, GetColors, reversal).
void ListSetupColors();
// Saves the screen under the list's frame; false when there is no memory.
bool ListSaveScreen();
// Puts back the screen under the frame and the cursor shape the run's
// opening (ListOpen) saved.
void ListRestoreScreen();
// The caller's settings a list run takes over, kept to give back at its end.
struct ListCaller {
  int cursorX = 1, cursorY = 1;
  plat::ConsoleWindow window;
  // RowFirstCoords is true while the ListCaller lives; the caller's value
  // comes back when it ends.
  RowFirstGuard rowFirst;
};
// The start of a pick or tag list run: `window` becomes the list's window,
// the caller's cursor and console window are kept in the result, which
// holds RowFirstCoords true until it ends, the list's colours are set
// (ListSetupColors), the list draws in screen terms whatever window the
// caller had, and the items first..last (in either order) are taken with
// `start` moved inside them.
ListCaller BeginListRun(ListWindow& window, bool tagList, ItemTextFunc itemText, int32_t first, int32_t last,
                        int32_t start);
// The end of the run: the caller's window and cursor come back and the
// list's colours are popped; RowFirstCoords comes back when `caller` ends.
void EndListRun(const ListCaller& caller);
// The frame, the first page and the bar: the run loop's opening.
void ListOpen();
// Called before each key read of a running list (and of the "No Files" box),
// with it on screen; tests take their pictures there.
extern void (*ListKeyHook)();
// The run loop; `onSpace` (tag list) is called for Space. Returns the last
// command (13 or 27).
uint8_t ListRunLoop(void (*onSpace)());
