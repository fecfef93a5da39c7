// The list engine as pictures: the first page, the scroll indicator, the
// movements with one-line scrolling, the keys of the run loop, End stopped
// by a key and the first-letter search.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/list_engine.h"
#include "dialogs/pick_list.h"
#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "tests/screen_test_support.h"

namespace {

using screentest::Hex;
using screentest::Rep;
using screentest::StartDialogScreen;

std::vector<std::string> items;

Text ItemText(int32_t& i) {
  if (i < 1 || size_t(i) > items.size()) return Text();
  return Text(items[size_t(i - 1)]);
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return v;
}

// The window (11,3)-(30,14): ten rows of 18 inner cells. Every screen row
// carries an "X" in column 1, which no drawing may touch.
std::string Row(const std::string& s) { return "X" + std::string(9, ' ') + s; }
std::string ItemRow(const std::string& name) {
  return Row("│" + name + std::string(18 - name.size(), ' ') + "│");
}
std::string BottomRow(const std::string& indicator) {  // "" or two glyphs
  return Row("└" + Rep("─", 15) + (indicator.empty() ? "──" : indicator) + "─┘");
}

// Rows 4..13 showing items from..to (blank rows after them), the bottom row.
void ExpectPage(int from, int to, const std::string& indicator) {
  EXPECT_EQ(plat::ScreenRow(3), Row("┌" + Rep("─", 18) + "┐"));
  for (int r = 4; r <= 13; ++r) {
    int item = from + r - 4;
    EXPECT_EQ(plat::ScreenRow(r), ItemRow(item <= to ? items[size_t(item - 1)] : "")) << "row " << r;
  }
  EXPECT_EQ(plat::ScreenRow(14), BottomRow(indicator));
}

// The attributes of an item row: frame and inner cells 2Fh, the bar 70h.
std::string ItemAttrs(bool bar) {
  std::string s;
  for (int c = 1; c <= 80; ++c)
    s += Hex(c >= 12 && c <= 29 && bar ? 0x70 : c >= 11 && c <= 30 ? 0x2F : 0x07);
  return s;
}
void ExpectBarOnRow(int barRow) {
  for (int r = 4; r <= 13; ++r) EXPECT_EQ(plat::AttrRow(r), ItemAttrs(r == barRow)) << "row " << r;
}

class DialogListEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDialogScreen();
    RowFirstCoords = false;
    for (int r = 1; r <= 25; ++r) PutStrAttr(Text("X"), uint8_t(r), 1, 0x07);
    pickList.SetPickColors(15, 2, 0, 7);
    pickList.SetPickWindow(11, 3, 30, 14, 1, "");
  }
  void TearDown() override {
    list.reset();
    RowFirstCoords = false;
    plat::SetHeapBudget(SIZE_MAX);
  }
  // Opens the list as the run loop does, without reading keys.
  void Open(int count, int start) {
    items = Numbered(count);
    OpenItems(start);
  }
  void OpenItems(int start) {
    list.reset();
    list.emplace(pickList.Window(), false, ItemText, 1, int32_t(items.size()), start);
    list->ListOpen();
    list->DrawScrollArrows();
  }
  PickList pickList;
  std::optional<ListEngine> list;
};

TEST_F(DialogListEngine, FirstPageAroundTheStartItem) {
  Open(30, 20);
  EXPECT_EQ(list->top, 15);
  EXPECT_EQ(list->bottom, 24);
  ExpectPage(15, 24, "↑↓");
  ExpectBarOnRow(9);
  for (int r = 15; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "X") << "row " << r;
}

TEST_F(DialogListEngine, FewItemsLeaveBlankRowsAndNoIndicator) {
  Open(5, 1);
  ExpectPage(1, 5, "");
  ExpectBarOnRow(4);
}

TEST_F(DialogListEngine, UpAndDownStopAtTheEnds) {
  Open(30, 1);
  ExpectPage(1, 10, "─↓");
  list->ListUp();
  list->DrawScrollArrows();
  EXPECT_EQ(list->current, 1);
  ExpectPage(1, 10, "─↓");
  ExpectBarOnRow(4);

  Open(30, 30);
  EXPECT_EQ(list->top, 25);
  ExpectPage(25, 30, "↑─");
  ExpectBarOnRow(9);
  list->ListDown();
  list->DrawScrollArrows();
  EXPECT_EQ(list->current, 30);
  ExpectPage(25, 30, "↑─");
  ExpectBarOnRow(9);
}

TEST_F(DialogListEngine, ScrollsOneLineAtATime) {
  Open(30, 1);
  for (int i = 0; i < 9; ++i) list->ListDown();
  ExpectPage(1, 10, "─↓");  // the indicator is redrawn by the run loop only
  ExpectBarOnRow(13);
  list->ListDown();  // the bar leaves the last row: the page moves up one line
  list->DrawScrollArrows();
  EXPECT_EQ(list->current, 11);
  EXPECT_EQ(list->top, 2);
  ExpectPage(2, 11, "↑↓");
  ExpectBarOnRow(13);
  for (int i = 0; i < 9; ++i) list->ListUp();
  ExpectBarOnRow(4);
  list->ListUp();  // and down one line
  EXPECT_EQ(list->current, 1);
  EXPECT_EQ(list->top, 1);
  EXPECT_EQ(list->bottom, 10);
  list->DrawScrollArrows();
  ExpectPage(1, 10, "─↓");
  ExpectBarOnRow(4);
}

TEST_F(DialogListEngine, PagesAndHome) {
  Open(30, 1);
  list->ListPageDown();
  EXPECT_EQ(list->current, 11);
  list->ListPageDown();
  EXPECT_EQ(list->current, 21);
  ExpectPage(12, 21, "─↓");
  ExpectBarOnRow(13);
  list->ListPageUp();
  EXPECT_EQ(list->current, 11);
  ExpectPage(11, 20, "─↓");
  ExpectBarOnRow(4);
  list->ListPageDown();
  list->ListPageDown();
  list->ListPageDown();  // stops on the last item
  EXPECT_EQ(list->current, 30);
  ExpectPage(21, 30, "─↓");
  list->ListHome();
  list->DrawScrollArrows();
  EXPECT_EQ(list->current, 1);
  ExpectPage(1, 10, "─↓");
  ExpectBarOnRow(4);
}

TEST_F(DialogListEngine, KeysOfTheRunLoop) {
  using plat::Key;
  using plat::Scan;
  struct Case {
    const char* what;
    std::vector<plat::ScriptedKey> keys;
    int32_t want;
  };
  const Case cases[] = {
      {"Down Down", {Scan(0x50), Scan(0x50), Key('\r')}, 3},
      {"Ctrl-X Ctrl-X Ctrl-E", {Key('\x18'), Key('\x18'), Key('\x05'), Key('\r')}, 2},
      {"PgDn Ctrl-C", {Scan(0x51), Key('\x03'), Key('\r')}, 21},
      {"PgDn PgDn PgUp", {Scan(0x51), Scan(0x51), Scan(0x49), Key('\r')}, 11},
      {"PgDn Ctrl-R", {Scan(0x51), Key('\x12'), Key('\r')}, 1},
      {"PgDn Home", {Scan(0x51), Scan(0x47), Key('\r')}, 1},
      {"PgDn Ctrl-A", {Scan(0x51), Key('\x01'), Key('\r')}, 1},
      {"Up at the top, Left, Right, F1", {Scan(0x48), Scan(0x4B), Scan(0x4D), Scan(0x3B), Key('\r')}, 1},
      {"End", {Scan(0x4F), {uint16_t('\r'), 600000}}, 30},
      {"Esc", {Scan(0x50), Key('\x1b')}, 0},
  };
  items = Numbered(30);
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(plat::ScreenRowRaw(r) + plat::AttrRow(r));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::ScriptKeys(c.keys);
    EXPECT_EQ(pickList.PickItems(ItemText, 1, 30, 1), c.want);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRowRaw(r) + plat::AttrRow(r), before[size_t(r - 1)]);
    EXPECT_FALSE(RowFirstCoords);
    EXPECT_EQ(ColorStackDepth(), 0);
  }
}

TEST_F(DialogListEngine, EndStopsAtAKeyPress) {
  Open(300, 1);
  plat::ScriptKeys({{uint16_t('\r'), plat::NowMs() + 20}});
  list->ListEnd();
  EXPECT_GT(list->current, 1);
  EXPECT_LT(list->current, 300);
  EXPECT_TRUE(KeyAvailable());  // the key is left for the run loop
  EXPECT_EQ(GetKey(), '\r');
}

TEST_F(DialogListEngine, FirstLetterSearch) {
  items = {"Apple", "Banana", "  Cherry", "Date", "bean", "Fig"};
  OpenItems(1);
  struct Step {
    char key;
    int want;
  };
  const Step steps[] = {
      {'b', 2}, {'b', 5}, {'B', 2},  // wraps round to the top
      {'c', 3},                      // leading blanks do not count
      {'z', 3},                      // no match: back on the origin
      {'f', 6}, {'f', 6},            // on the last item: round to itself
      {'a', 1},
  };
  for (const Step& s : steps) {
    list->SearchByLetter(uint8_t(s.key));
    EXPECT_EQ(list->current, s.want) << "key " << s.key;
    ExpectBarOnRow(3 + s.want);
  }
  // Keys typed while the search runs wait their turn: it runs to its end.
  plat::ScriptKeys({plat::Key('x'), plat::Key('y')});
  list->SearchByLetter('f');
  EXPECT_EQ(list->current, 6);
  EXPECT_EQ(GetKey(), 'x');
  EXPECT_EQ(GetKey(), 'y');
  // Characters that are not searched for leave the bar alone.
  list->SearchByLetter(' ');
  list->SearchByLetter(0x84);
  EXPECT_EQ(list->current, 6);
}

// One search and where it ends: the item found, the page shown.
struct SearchStep {
  char key;
  int want, from, to;
  const char* indicator;
};

void ExpectSearches(ListEngine& list, std::initializer_list<SearchStep> steps) {
  for (const SearchStep& s : steps) {
    SCOPED_TRACE(s.key);
    list.SearchByLetter(uint8_t(s.key));
    list.DrawScrollArrows();
    EXPECT_EQ(list.current, s.want);
    EXPECT_EQ(list.top, s.from);
    EXPECT_EQ(list.bottom, s.to);
    ExpectPage(s.from, s.to, s.indicator);
    ExpectBarOnRow(4 + s.want - s.from);
  }
}

TEST_F(DialogListEngine, SearchOffThePageShowsThePageThatEndsOnTheItemFound) {
  items = Numbered(30);
  items[2] = "Apple";
  items[24] = "Zebra";
  OpenItems(1);
  ExpectSearches(*list, {
      {'z', 25, 16, 25, "↑↓"},  // forward, off the page
      {'i', 26, 17, 26, "↑↓"},  // the next row
      {'a', 3, 1, 10, "↑↓"},    // round from the top
      {'i', 4, 1, 10, "↑↓"},    // on the page: only the bar moves
      {'q', 4, 1, 10, "↑↓"},    // no match
      {'z', 25, 16, 25, "↑↓"},
      {'a', 3, 1, 10, "↑↓"},
  });
}

// A search that goes round runs from the first page as stepping down from
// the top leaves it, also when the item found, or the origin of a search
// that finds nothing, stands on the page shown before.
TEST_F(DialogListEngine, SearchRoundFromTheTopEndsOnThePageSteppingFromTheTopLeaves) {
  items = {"A1", "A2", "B1", "B2", "B3", "C1", "D1", "D2", "E1", "F1", "G1", "H1", "J1"};
  OpenItems(1);
  list->ListPageDown();  // item 11, G1: items 2 to 11 shown
  ASSERT_EQ(list->top, 2);
  ExpectSearches(*list, {
      {'b', 3, 1, 10, "↑↓"},   // B1 stood on the page shown: now the first page
      {'h', 12, 3, 12, "↑↓"},  // forward, off the page: the page that ends on it
      {'e', 9, 1, 10, "↑↓"},   // round: E1 stood on the page shown
      {'g', 11, 2, 11, "↑↓"},  // forward
      {'j', 13, 4, 13, "↑─"},  // forward, the last item
      {'j', 13, 4, 13, "↑─"},  // on the last item, and it matches: no round
      {'z', 13, 4, 13, "↑─"},  // round, nothing found: back on the origin, from the top
  });
  // Nothing found, from an origin on the page shown (items 4 to 13).
  for (int i = 0; i < 7; ++i) list->ListUp();
  ASSERT_EQ(list->current, 6);
  ASSERT_EQ(list->top, 4);
  ExpectSearches(*list, {{'z', 6, 1, 10, "↑↓"}});
}

TEST_F(DialogListEngine, KeysTypedAheadOfASearchAreTakenInOrder) {
  items = Numbered(30);
  items[24] = "Zebra";
  items[26] = "Zulu";
  // All typed at once: "z" to Zebra, Down to item 26, "z" to Zulu, Enter.
  plat::ScriptKeys({plat::Key('z'), plat::Scan(0x50), plat::Key('z'), plat::Key('\r')});
  EXPECT_EQ(pickList.PickItems(ItemText, 1, 30, 1), 27);
  EXPECT_EQ(plat::KeysLeft(), 0u);
}

TEST_F(DialogListEngine, WindowSettings) {
  struct Case {
    int left, top, right, bottom;
    const char* title;
    int textWidthDelta;
    int wantLeft, wantTop, wantRight, wantBottom, wantTextWidth;  // 0-based
  };
  const Case cases[] = {
      {2, 5, 14, 15, " Databases ", 0, 1, 4, 13, 14, 11},
      {14, 15, 2, 5, "", 0, 1, 4, 13, 14, 11},              // corners swapped
      {2, 5, 14, 15, " Databases and more ", 0, 1, 4, 22, 14, 20},  // widened
      {2, 5, 14, 15, " Databases and more ", -1, 1, 4, 22, 14, 19},
      {70, 3, 75, 10, "A long title here", 0, 69, 2, 79, 9, 9},  // never beyond 80
      {1, 1, 90, 40, "", 0, 0, 0, 79, 24, 78},                // clamped to the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ListWindow w;
    SetListWindow(w, uint8_t(c.left), uint8_t(c.top), uint8_t(c.right), uint8_t(c.bottom), 1, c.title,
                  c.textWidthDelta);
    EXPECT_EQ(w.left, c.wantLeft);
    EXPECT_EQ(w.top, c.wantTop);
    EXPECT_EQ(w.right, c.wantRight);
    EXPECT_EQ(w.bottom, c.wantBottom);
    EXPECT_EQ(w.textWidth, c.wantTextWidth);
  }
}

TEST_F(DialogListEngine, NoMemoryToSaveTheScreen) {
  items = Numbered(30);
  plat::SetHeapBudget(plat::HeapInUse() + 100);
  EXPECT_EQ(pickList.PickItems(ItemText, 1, 30, 1), -3);
  plat::SetHeapBudget(SIZE_MAX);
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "X");
  EXPECT_EQ(ColorStackDepth(), 0);
  EXPECT_FALSE(RowFirstCoords);
}

}  // namespace
