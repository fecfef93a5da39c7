// The progress gauge as pictures, driven by real record reads of small
// tables: the bar after each step, the scale, and what leaves it alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dbf_fixture.h"
#include "dialogs/gauge.h"
#include "dialogs/message.h"
#include "platform/backend.h"
#include "platform/pc.h"
#include "runtime/errors.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "table/navigation.h"
#include "table/use.h"
#include "table/workarea.h"
#include "tests/screen_test_support.h"

namespace {

using screentest::At;
using screentest::Rep;

// One inner row of the program's gauge (18,14)-(62,18): 43 cells.
std::string BarRow(int full, int half) {
  return At(18, "│" + Rep("█", full) + Rep("▌", half) + std::string(size_t(43 - full - half), ' ') + "│");
}
void ExpectBar(int full, int half) {
  for (int r = 15; r <= 17; ++r) EXPECT_EQ(plat::ScreenRow(r), BarRow(full, half)) << "row " << r;
}
// "." stands for the scale dot, character 249.
std::string Dots(std::string s) {
  std::string r;
  for (char c : s) r += c == '.' ? std::string("∙") : std::string(1, c);
  return r;
}

class DialogGauge : public ::testing::Test {
 protected:
  void SetUp() override {
    screentest::StartDialogScreen();
    RowFirstCoords = false;
    dir = dbf::ScratchDir("gauge");
  }
  void TearDown() override {
    CloseAll(areas);
    dbf::RemoveTree(dir);
  }
  void Open(const std::string& name, int records) {
    std::string path = dir + "/" + name;
    dbf::WriteTable(path, dbf::Generated(2, records));
    USE(areas, Text(path));
  }
  void ProgramGauge() {
    gauge.SetGaugeColors(15, 1, 14, 2);
    gauge.SetGauge(18, 14, 62, 18, 1, "");
  }
  WorkArea& Area() { return *areas.Current(); }
  WorkAreas areas;
  std::string dir;
  Gauge gauge;
};

TEST_F(DialogGauge, ThreeRecordsFillTheBarInTwoSteps) {
  Open("three.dbf", 3);
  ProgramGauge();
  plat::GotoXY(3, 4);
  gauge.StartGauge(areas);
  EXPECT_TRUE(areas.hooks.recordReadHook);  // the gauge follows the reads
  EXPECT_EQ(plat::ScreenRow(14), At(18, "┌" + Rep("─", 43) + "┐"));
  ExpectBar(0, 0);
  EXPECT_EQ(plat::ScreenRow(18), At(18, "└" + Rep("─", 43) + "┘"));

  SKIP(Area(), 1);  // reads record 2: the number seen is still 1
  ExpectBar(0, 0);
  SKIP(Area(), 1);  // d = 43
  ExpectBar(22, 0);
  SKIP(Area(), 1);  // record 3 once more: d = 86
  ExpectBar(43, 0);
  EXPECT_TRUE(dEOF(Area()));

  std::string attrs;
  for (int c = 1; c <= 80; ++c) attrs += c >= 19 && c <= 61 ? "1E" : c == 18 || c == 62 ? "1F" : "07";
  EXPECT_EQ(plat::AttrRow(16), attrs);
  EXPECT_EQ(plat::WhereX(), 3);
  EXPECT_EQ(plat::WhereY(), 4);
  EXPECT_FALSE(RowFirstCoords);
}

TEST_F(DialogGauge, FortyRecordsStopAtEightyFourHalfCells) {
  // (full blocks, half block) after each SKIP of the program's walk.
  const std::vector<std::pair<int, int>> want = {
      {0, 0},  {1, 1},  {2, 1},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 1},  {10, 1},
      {11, 1}, {12, 1}, {13, 1}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 1}, {21, 1},
      {22, 1}, {23, 1}, {25, 0}, {26, 0}, {27, 0}, {28, 0}, {29, 0}, {30, 1}, {31, 1}, {32, 1},
      {33, 1}, {34, 1}, {36, 0}, {37, 0}, {38, 0}, {39, 0}, {40, 0}, {41, 1}, {42, 1}, {42, 1}};
  Open("forty.dbf", 40);
  ProgramGauge();
  gauge.StartGauge(areas);
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE("SKIP " + std::to_string(k + 1));
    SKIP(Area(), 1);
    ExpectBar(want[k].first, want[k].second);
  }
  EXPECT_TRUE(dEOF(Area()));
}

// Far more records than half cells, so most reads leave the bar as it is:
// after every read it is still the one the rounded share gives, the
// (counter - 1) * 86 / (total - 1) half cells, halves up, up to the 84 at
// which it stops.
TEST_F(DialogGauge, AThousandRecordsGrowTheBarAtEveryRoundedShare) {
  const int total = 1000;
  Open("many.dbf", total);
  ProgramGauge();
  gauge.StartGauge(areas);
  int drawn = 0;  // half cells
  for (int k = 1; k <= total; ++k) {
    SKIP(Area(), 1);
    const int counter = k < 2 ? 1 : k;  // the first read still sees record 1
    const int share = (2 * (counter - 1) * 86 + (total - 1)) / (2 * (total - 1));
    if (drawn < 84 && share > drawn) drawn = share;
    const int full = drawn == 0 ? 0 : (drawn - 1) / 2 + 1;
    const int half = drawn == 0 ? 0 : (drawn - 1) % 2;
    ASSERT_EQ(plat::ScreenRow(16), BarRow(full, half)) << "SKIP " << k;
  }
  ExpectBar(42, 1);
  EXPECT_TRUE(dEOF(Area()));
}

TEST_F(DialogGauge, FewerThanTwoRecordsOrNoTableLeaveItInactive) {
  ProgramGauge();
  gauge.StartGauge(areas);  // no table
  EXPECT_FALSE(areas.hooks.recordReadHook);
  Open("one.dbf", 1);
  gauge.StartGauge(areas);
  EXPECT_FALSE(areas.hooks.recordReadHook);
  for (int r = 14; r <= 18; ++r) EXPECT_EQ(plat::ScreenRow(r), "");
  SKIP(Area(), 1);
  EXPECT_EQ(plat::ScreenRow(16), "");
}

TEST_F(DialogGauge, ItsEndGivesBackTheHookItFound) {
  Open("three.dbf", 3);
  int reads = 0;
  areas.hooks.recordReadHook = [&reads] { ++reads; };
  {
    Gauge followed;
    followed.SetGauge(18, 14, 62, 18, 1, "");
    followed.StartGauge(areas);
    SKIP(Area(), 1);
    EXPECT_EQ(reads, 0);  // the gauge holds the hook while it follows the reads
  }
  SKIP(Area(), 1);
  EXPECT_EQ(reads, 1);
}

TEST_F(DialogGauge, AnotherTablesReadsAreIgnored) {
  Open("three.dbf", 3);
  ProgramGauge();
  gauge.StartGauge(areas);
  areas.current = 2;
  Open("other.dbf", 5);
  for (int i = 0; i < 5; ++i) SKIP(Area(), 1);
  ExpectBar(0, 0);
  areas.current = 1;
  SKIP(Area(), 1);
  SKIP(Area(), 1);
  ExpectBar(22, 0);
  // The followed table read while the other one is current leaves it too.
  areas.current = 2;
  GetDbfRecord(*areas.slots[1], 3);
  areas.current = 1;
  ExpectBar(22, 0);
}

TEST_F(DialogGauge, ScaleTexts) {
  const std::pair<int, const char*> cases[] = {
      {10, ""},
      {11, "0..50..100%"},
      {14, "0..50..100%"},
      {15, "0.25.50.75.100%"},
      {18, "0.25.50.75.100%"},
      {19, "0..25..50..75..100%"},
      {22, "0..25..50..75..100%"},
      {23, "0..20..40..60..80..100%"},
      {32, "0..20..40..60..80..100%"},
      {33, "0.10.20.30.40.50.60.70.80.90.100%"},
      {43, "0..10..20..30..40..50..60..70..80..90..100%"},
      {53, "0...10...20...30...40...50...60...70...80...90...100%"},
      {72, "0....10....20....30....40....50....60....70....80....90....100%"},
      {73, "0.....10.....20.....30.....40.....50.....60.....70.....80.....90.....100%"},
      {78, "0.....10.....20.....30.....40.....50.....60.....70.....80.....90.....100%"},
      {79, ""},
  };
  for (auto [width, want] : cases) {
    std::string expected = want;
    for (char& c : expected)
      if (c == '.') c = char(249);
    EXPECT_EQ(GaugeScale(width).str(), expected) << "width " << width;
  }
}

TEST_F(DialogGauge, WithScaleInSmallLettersDrawsTheScaleUnderANarrowedBar) {
  Open("three.dbf", 3);
  // Inner width 29: the 23-cell scale; a third inner row is added for it.
  gauge.SetGauge(10, 5, 40, 7, 1, " Copy withscale");
  gauge.StartGauge(areas);
  const std::string scaleRow = At(10, "│   " + Dots("0..20..40..60..80..100%") + "   │");
  EXPECT_EQ(plat::ScreenRow(5), At(10, "┌" + Rep("─", 12) + " Copy " + Rep("─", 11) + "┐"));
  EXPECT_EQ(plat::ScreenRow(6), At(10, "│" + std::string(29, ' ') + "│"));
  EXPECT_EQ(plat::ScreenRow(7), scaleRow);
  EXPECT_EQ(plat::ScreenRow(8), At(10, "└" + Rep("─", 29) + "┘"));
  SKIP(Area(), 1);
  SKIP(Area(), 1);
  EXPECT_EQ(plat::ScreenRow(6), At(10, "│   " + Rep("█", 11) + "▌" + std::string(14, ' ') + "│"));
  SKIP(Area(), 1);
  EXPECT_EQ(plat::ScreenRow(6), At(10, "│   " + Rep("█", 22) + "    │"));
  EXPECT_EQ(plat::ScreenRow(7), scaleRow);
}

}  // namespace
