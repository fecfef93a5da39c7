// The Say/Get table: placing fields, ReadGets' screen and results, the
// limits, and the data-entry start-up and shut-down.
#include <gtest/gtest.h>

#include <string>

#include "entry/data_entry_init.h"
#include "entry/get_table.h"
#include "entry/prompt.h"
#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "tests/exit_code_of.h"
#include "tests/screen_test_support.h"

namespace {

std::string Attrs(const std::string& pair, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += pair;
  return s;
}

class EntrySayGet : public ::testing::Test {
 protected:
  void SetUp() override {
    screentest::StartEntryScreen();
    SetColors(15, 1, 0, 7);  // standard 1F, enhanced 70
  }
  void TearDown() override { RowFirstCoords = false; }
  GetTable gets;
};

TEST_F(EntrySayGet, ProgramFieldSitsAfterItsPromptAndShowsInStandardColours) {
  Text name = "ABC";
  gets.SayGet(12, 18, "New filename for DEFAULT.REC ", name, 6, 12, 0);
  EXPECT_EQ(plat::ScreenRow(18), std::string(11, ' ') + "New filename for DEFAULT.REC ABC");
  // Prompt columns 12-40 and field columns 41-52, all in the standard attribute.
  EXPECT_EQ(plat::AttrRow(18), Attrs("07", 11) + Attrs("1F", 41) + Attrs("07", 28));
  EXPECT_EQ(plat::CursorCol(), 54);
  EXPECT_EQ(plat::CursorRow(), 18);
  ASSERT_EQ(gets.GetCount(), 1);
  const GetRecord* g = gets.GetField(1);
  EXPECT_EQ(g->dataColumn, 41);
  EXPECT_EQ(g->endColumn, 52);
}

TEST_F(EntrySayGet, ReadGetsLeavesFieldsInStandardColoursAndEmptiesTheTable) {
  Text a = "ABC";
  Text b = "XY";
  gets.SayGet(1, 2, "A: ", a, 6, 6, 0);
  gets.SayGet(1, 3, "B: ", b, 6, 4, 1);
  // PgDn in field 1 ends the entry: field 2 is never edited.
  plat::ScriptKeys({plat::Scan(0x51)});
  gets.ReadGets();
  EXPECT_EQ(gets.GetExitCode(), 255);
  EXPECT_EQ(plat::ScreenRow(2), "A: ABC");
  EXPECT_EQ(plat::ScreenRow(3), "B: XY");
  EXPECT_EQ(plat::AttrRow(2), Attrs("1F", 9) + Attrs("07", 71));
  EXPECT_EQ(plat::AttrRow(3), Attrs("1F", 7) + Attrs("07", 73));
  EXPECT_EQ(a.str(), "ABC   ");
  EXPECT_EQ(b.str(), "XY");  // never edited: untouched
  EXPECT_EQ(gets.GetCount(), 0);
  // A second ReadGets without SayGet returns at once.
  gets.ReadGets();
  EXPECT_EQ(gets.GetExitCode(), 0);
}

TEST_F(EntrySayGet, PaintedFieldsUseTheEnhancedOrSelectAttribute) {
  Text a = "AB";
  gets.SayGet(1, 1, "", a, 6, 4, 0);
  gets.ShowGet(1, true, false);
  EXPECT_EQ(plat::AttrRow(1).substr(0, 10), "7070707007");
  gets.ShowGet(1, true, true);  // SelectAttr 0: still enhanced
  EXPECT_EQ(plat::AttrRow(1).substr(0, 10), "7070707007");
  Colors.SelectAttr = 0x4E;
  gets.ShowGet(1, true, true);
  EXPECT_EQ(plat::AttrRow(1).substr(0, 10), "4E4E4E4E07");
  Colors.SelectAttr = 0;
}

TEST_F(EntrySayGet, ReadGetsWithoutFieldsChangesNothing) {
  plat::GotoXY(5, 5);
  gets.ReadGets();
  EXPECT_EQ(gets.GetExitCode(), 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "");
  EXPECT_EQ(plat::CursorCol(), 5);
}

TEST_F(EntrySayGet, WidthZeroTakesTheVariablesLength) {
  Text v = "HELLO";
  gets.SayGet(1, 1, "", v, 6, 0, 0);
  EXPECT_EQ(gets.GetField(1)->width, 5);
  EXPECT_EQ(gets.GetField(1)->endColumn, 5);
}

TEST_F(EntrySayGet, TrimSwitchDecidesWhatIsStored) {
  Text kept = "ABC";
  Text trimmed = "  ABC";
  gets.SayGet(1, 1, "", kept, 6, 12, 0);
  gets.SayGet(1, 2, "", trimmed, 6, 12, 1);
  plat::ScriptKeys({plat::Key(13), plat::Key(13)});
  gets.ReadGets();
  EXPECT_EQ(kept.str(), "ABC         ");
  EXPECT_EQ(trimmed.str(), "ABC");
}

TEST_F(EntrySayGet, LongVariableIsCutToTheFieldWidthOnScreen) {
  Text v = "ABCDEFGH";
  gets.SayGet(1, 1, ">", v, 6, 4, 0);
  EXPECT_EQ(plat::ScreenRow(1), ">ABCD");
}

TEST_F(EntrySayGet, RowFirstCoordinatesAreConverted) {
  RowFirstCoords = true;
  Text v = "AB";
  gets.SayGet(17, 11, "P ", v, 6, 3, 0);  // row 17, column 11, counted from 0
  RowFirstCoords = false;
  EXPECT_EQ(plat::ScreenRow(18), std::string(11, ' ') + "P AB");
  EXPECT_EQ(gets.GetField(1)->column, 12);
  EXPECT_EQ(gets.GetField(1)->row, 18);
}

TEST_F(EntrySayGet, FieldsAreWindowRelative) {
  plat::SetWindow(11, 6, 60, 20);
  Text v = "AB";
  gets.SayGet(2, 3, "P ", v, 6, 3, 0);
  plat::SetWindow(1, 1, 80, 25);
  EXPECT_EQ(plat::ScreenRow(8), std::string(11, ' ') + "P AB");
}

TEST_F(EntrySayGet, The129thFieldIsRefusedWithANote) {
  static Text vars[129];
  for (int i = 0; i < 128; ++i) gets.SayGet(1, 1, "", vars[i], 6, 1, 0);
  EXPECT_EQ(gets.GetCount(), 128);
  gets.SayGet(5, 20, "P", vars[128], 6, 1, 0);
  EXPECT_EQ(gets.GetCount(), 128);
  EXPECT_EQ(plat::ScreenRow(20), "    Too many GETs");
  EXPECT_EQ(plat::AttrRow(20).substr(8, 26), Attrs("1F", 13));
  gets.ClearGets();
  EXPECT_EQ(gets.GetCount(), 0);
}

TEST_F(EntrySayGet, NoMemoryForTheRecordHaltsWith217AndRegistersNothing) {
  Text v = "AB";
  plat::SetHeapBudget(plat::HeapInUse() + 60);
  EXPECT_EQ(testexit::ExitCodeOf([&] { gets.SayGet(1, 1, "P", v, 6, 2, 0); }), 217);
  plat::SetHeapBudget(SIZE_MAX);
  EXPECT_EQ(gets.GetCount(), 0);
  EXPECT_EQ(plat::ScreenRow(3), "Error # 217 (Insufficient memory)");
  EXPECT_EQ(plat::ScreenRow(4), "[SayGet]");
}

TEST_F(EntrySayGet, ClearGetsGivesBackEveryBlock) {
  size_t before = plat::HeapInUse();
  Text a = "A", b = "B";
  gets.SayGet(1, 1, "one", a, 6, 1, 0);
  gets.SayGet(1, 2, "two", b, 6, 1, 0);
  EXPECT_GT(plat::HeapInUse(), before);
  gets.ClearGets();
  EXPECT_EQ(plat::HeapInUse(), before);
  EXPECT_EQ(plat::ScreenRow(1), "oneA");  // the screen is not touched
}

TEST(EntryStartUp, TooLittleMemoryForTheGetTableHalts) {
  plat::HeadlessReset();
  InitErrors();
  plat::SetHeapBudget(plat::HeapInUse() + 511);
  EXPECT_EQ(testexit::ExitCodeOf([] { GetTable gets; }), 217);
  plat::SetHeapBudget(SIZE_MAX);
  EXPECT_EQ(plat::ScreenRow(3), "Error # 217 (Insufficient memory)");
  EXPECT_EQ(plat::ScreenRow(4), "For GET table [SAYGET4]");
}

int ShutDownProgram() {
  InitErrors();
  InitKeyboard();
  InitDataEntry();
  static Text v = "AB";
  GetTable gets;
  gets.SayGet(1, 1, "", v, 6, 2, 0);
  plat::SetCursorShape(0x2020);
  plat::Halt(0);
}

TEST(EntryStartUp, ShutDownReleasesFieldsAndPutsBackTheStartShape) {
  plat::HeadlessReset();
  plat::Bios().videoMode = 7;
  plat::SetCursorShape(0x0607);  // a monochrome BIOS reporting the colour default
  const size_t heapBefore = plat::HeapInUse();
  plat::HeadlessRun run = plat::RunHeadless({}, ShutDownProgram);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::HeapInUse(), heapBefore);  // the table and its field given back
  EXPECT_EQ(plat::CursorShape(), 0x0C0D);
  EXPECT_EQ(StartupCursorShape, 0x0C0D);
  EXPECT_EQ(NormalCursorShape, 0x0C0D);
  EXPECT_EQ(InsertCursorShape, 0x070D);
}

}  // namespace
