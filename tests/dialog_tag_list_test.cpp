// The item tag list: marks on screen, the order of tagging, untagging,
// Enter with nothing tagged, Esc, and the shown width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/list_engine.h"
#include "dialogs/tag_list.h"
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
#include "tests/exit_code_of.h"

namespace {

using screentest::At;
using screentest::Hex;
using screentest::Rep;
using screentest::StartDialogScreen;

using plat::Key;
using plat::Scan;

std::vector<std::string> items;
Text ItemText(int32_t& i) {
  if (i < 1 || size_t(i) > items.size()) return Text();
  return Text(items[size_t(i - 1)]);
}

struct Shot {
  std::vector<std::string> rows, attrs;  // index = screen row
};
std::vector<Shot> shots;
void Shoot() {
  Shot s{{""}, {""}};
  for (int r = 1; r <= 25; ++r) {
    s.rows.push_back(plat::ScreenRow(r));
    s.attrs.push_back(plat::AttrRow(r));
  }
  shots.push_back(s);
}

// Screen cells of a UTF-8 picture text.
size_t Cells(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}
// A row of the window (5,3)-(30,14): 24 inner cells.
std::string Row(const std::string& inner) { return At(5, "║" + inner + std::string(24 - Cells(inner), ' ') + "║"); }
// Attributes of a row: the frame and the text 2Fh, the mark column `mark`,
// the bar cells 70h when the bar is on the row.
std::string RowAttrs(uint8_t mark, bool bar) {
  std::string s;
  for (int c = 1; c <= 80; ++c) {
    uint8_t a = 0x07;
    if (c >= 5 && c <= 30) a = 0x2F;
    if (c == 6) a = mark;
    if (bar && c >= 7 && c <= 28) a = 0x70;
    s += Hex(a);
  }
  return s;
}

std::string Name(int i) { return "Field " + std::string(i < 10 ? "0" : "") + std::to_string(i); }

class DialogTagList : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDialogScreen();
    RowFirstCoords = false;
    shots.clear();
    tags.Window().keyWait = Shoot;
    items.clear();
    for (int i = 1; i <= 12; ++i) items.push_back(Name(i));
    tags.SetTagColors(15, 2, 0, 7);
    tags.SetTagWindow(5, 3, 30, 14, 2, " Fields ");
  }
  void TearDown() override { plat::SetHeapBudget(SIZE_MAX); }
  TagList tags;
  std::vector<int32_t> Drain() {
    std::vector<int32_t> v;
    for (int32_t n; (n = tags.NextTagged()) != 0;) v.push_back(n);
    return v;
  }
};

TEST_F(DialogTagList, MarksAndTheOrderOfTagging) {
  SetSelectColor(14, 0);
  std::vector<plat::ScriptedKey> keys(4, Scan(0x50));
  keys.push_back(Key(' '));                       // 5, bar to 6
  keys.insert(keys.end(), 4, Scan(0x48));         // up to 2
  keys.push_back(Key(' '));                       // 2, bar to 3
  keys.insert(keys.end(), 6, Scan(0x50));         // down to 9
  keys.push_back(Key(' '));                       // 9, bar to 10
  keys.push_back(Key('\r'));
  plat::ScriptKeys(keys);
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(plat::ScreenRowRaw(r) + plat::AttrRow(r));

  EXPECT_EQ(tags.TagItems(ItemText, 1, 12, 1), 3);
  EXPECT_EQ(tags.TagCount(), 3);
  EXPECT_TRUE(tags.IsTagged(5));
  EXPECT_FALSE(tags.IsTagged(6));

  const Shot& s = shots.back();
  EXPECT_EQ(s.rows[3], At(5, "╔" + Rep("═", 8) + " Fields " + Rep("═", 8) + "╗"));
  for (int i = 1; i <= 10; ++i) {
    bool tagged = i == 2 || i == 5 || i == 9;
    std::string text = tagged ? "►" + Name(i).substr(1) : Name(i);
    EXPECT_EQ(s.rows[size_t(3 + i)], Row(text)) << "item " << i;
    // The bar has been on every row: each mark column has the mark colours.
    EXPECT_EQ(s.attrs[size_t(3 + i)], RowAttrs(0x2E, i == 10)) << "item " << i;
  }
  EXPECT_EQ(s.rows[14], At(5, "╚" + Rep("═", 21) + "↑↓═╝"));

  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRowRaw(r) + plat::AttrRow(r), before[size_t(r - 1)]);
  EXPECT_EQ(Colors.SelectAttr, 0x0E);
  EXPECT_FALSE(RowFirstCoords);
  EXPECT_EQ(ColorStackDepth(), 0);
  EXPECT_EQ(Drain(), (std::vector<int32_t>{5, 2, 9}));
  EXPECT_EQ(tags.TagCount(), 0);
}

TEST_F(DialogTagList, UntagBlanksTheMarkAndRetaggingMovesToTheEnd) {
  plat::ScriptKeys({Key(' '), Key(' '), Scan(0x48), Scan(0x48), Key(' '), Scan(0x48), Key(' '),
                    Key('\r')});
  EXPECT_EQ(tags.TagItems(ItemText, 1, 12, 1), 2);
  const Shot& untagged = shots[5];  // after the Space that untagged item 1
  EXPECT_EQ(untagged.rows[4], Row(" ield 01"));
  EXPECT_EQ(untagged.rows[5], Row("►ield 02"));
  EXPECT_EQ(untagged.attrs[5], RowAttrs(0x2F, true));
  EXPECT_EQ(shots.back().rows[4], Row("►ield 01"));
  EXPECT_EQ(Colors.SelectAttr, 0);  // the select colour set for the marks is taken back
  EXPECT_EQ(Drain(), (std::vector<int32_t>{2, 1}));
}

TEST_F(DialogTagList, EnterWithNothingTaggedTagsTheItemUnderTheBar) {
  plat::ScriptKeys({Scan(0x50), Scan(0x50), Key('\r')});
  EXPECT_EQ(tags.TagItems(ItemText, 1, 12, 1), 1);
  EXPECT_EQ(Drain(), (std::vector<int32_t>{3}));
}

TEST_F(DialogTagList, EscClearsTheTags) {
  plat::ScriptKeys({Key(' '), Key(' '), Key('\x1b')});
  EXPECT_EQ(tags.TagItems(ItemText, 1, 12, 1), 0);
  EXPECT_EQ(tags.TagCount(), 0);
  EXPECT_EQ(tags.NextTagged(), 0);
}

TEST_F(DialogTagList, SpaceOnTheLastItemKeepsTheBarThere) {
  std::vector<plat::ScriptedKey> keys(11, Scan(0x50));
  keys.push_back(Key(' '));
  keys.push_back(Key('\r'));
  plat::ScriptKeys(keys);
  EXPECT_EQ(tags.TagItems(ItemText, 1, 12, 1), 1);
  const Shot& s = shots.back();
  EXPECT_EQ(s.rows[13], Row("►ield 12"));
  EXPECT_EQ(s.attrs[13], RowAttrs(0x2F, true));
  EXPECT_EQ(s.rows[14], At(5, "╚" + Rep("═", 21) + "↑══╝"));
  EXPECT_EQ(Drain(), (std::vector<int32_t>{12}));
}

TEST_F(DialogTagList, RedrawnRowsShowTheMarksOfTaggedItems) {
  // Item 1 tagged, Home; item 12 tagged at the bottom, scrolled out by
  // Home and back in by Down; item 2 untagged stays unmarked.
  std::vector<plat::ScriptedKey> keys = {Key(' '), Scan(0x47)};
  keys.insert(keys.end(), 11, Scan(0x50));
  keys.insert(keys.end(), {Key(' '), Scan(0x47)});
  keys.insert(keys.end(), 11, Scan(0x50));
  keys.push_back(Key('\r'));
  plat::ScriptKeys(keys);
  EXPECT_EQ(tags.TagItems(ItemText, 1, 12, 1), 2);
  EXPECT_EQ(shots[2].rows[4], Row("►ield 01"));
  EXPECT_EQ(shots[2].attrs[4], RowAttrs(0x2F, true));
  EXPECT_EQ(shots[2].rows[5], Row("Field 02"));
  const Shot& s = shots.back();
  EXPECT_EQ(s.rows[4], Row("Field 03"));
  EXPECT_EQ(s.rows[13], Row("►ield 12"));
  EXPECT_EQ(s.attrs[13], RowAttrs(0x2F, true));
  EXPECT_EQ(Drain(), (std::vector<int32_t>{1, 12}));
}

TEST_F(DialogTagList, ProgramWindowShowsThirtyOneCharacters) {
  items = {std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx")};
  items.push_back(items[0]);
  items.push_back(items[0]);
  tags.SetTagWindow(11, 11, 46, 16, 0x42, " Fields to choose from ");
  plat::ScriptKeys({Key('\r')});
  EXPECT_EQ(tags.TagItems(ItemText, 1, 3, 1), 1);
  const Shot& s = shots[0];
  EXPECT_EQ(s.rows[11], At(11, "╔" + Rep("═", 6) + " Fields to choose from " + Rep("═", 5) + "╗"));
  EXPECT_EQ(s.rows[12], At(11, "║" + items[0].substr(0, 31) + "   ║"));
  std::string attrs;
  for (int c = 1; c <= 80; ++c)
    attrs += c >= 13 && c <= 44 ? "70" : c >= 11 && c <= 46 ? "2F" : "07";
  EXPECT_EQ(s.attrs[12], attrs);
}

TEST_F(DialogTagList, NoMemoryToSaveTheScreenTagsNothing) {
  plat::ScriptKeys({Key('\r')});
  plat::SetHeapBudget(plat::HeapInUse() + 100);
  EXPECT_EQ(tags.TagItems(ItemText, 1, 12, 1), 0);
  plat::SetHeapBudget(SIZE_MAX);
  EXPECT_TRUE(shots.empty());
  EXPECT_EQ(plat::KeysLeft(), 1u);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "");
  EXPECT_EQ(ColorStackDepth(), 0);
}

void StarveHeap() { plat::SetHeapBudget(plat::HeapInUse() + 4); }

TEST_F(DialogTagList, NoMemoryForATagHalts) {
  tags.Window().keyWait = StarveHeap;
  plat::ScriptKeys({Key(' ')});
  EXPECT_EQ(testexit::ExitCodeOf([this] { tags.TagItems(ItemText, 1, 12, 1); }), 217);
  plat::SetHeapBudget(SIZE_MAX);
  EXPECT_EQ(ErrorCode, 217);
  EXPECT_EQ(plat::ScreenRow(4), "[TagItems]");  // the halt screen's context line
  InitColors();
}

}  // namespace
