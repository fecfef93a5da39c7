// The JOB PROGRESS window: what it shows while the records are written, and
// the screen it gives back.
#include <optional>
#include <string>
#include <vector>

#include "app/merge_writer.h"
#include "screen/colors.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "table/use.h"
#include "table/workarea.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Row r of the window over the dotted screen, with `inner` as the 49
// columns inside the box.
std::string BoxRow(const std::string& inner) { return Repeat(".", 14) + inner + Repeat(".", 14); }
std::string GaugeRow(const std::string& left, const std::string& fill, const std::string& right) {
  return BoxRow("║  " + left + fill + right + "  ║");
}

// Rows 10 to 21: the box with its empty gauge.
std::vector<std::string> Window() {
  const std::string blank = BoxRow("║" + std::string(49, ' ') + "║");
  return {
      BoxRow("╔" + Repeat("═", 18) + " JOB PROGRESS " + Repeat("═", 17) + "╗"),
      blank,
      blank,
      blank,
      GaugeRow("┌", Repeat("─", 43), "┐"),
      GaugeRow("│", std::string(43, ' '), "│"),
      GaugeRow("│", std::string(43, ' '), "│"),
      GaugeRow("│", std::string(43, ' '), "│"),
      GaugeRow("└", Repeat("─", 43), "┘"),
      blank,
      blank,
      BoxRow("╚" + Repeat("═", 49) + "╝"),
  };
}

class AppJobProgress : public AppRun {
 protected:
  void SetUp() override {
    AppRun::SetUp();
    StartUp();
    SetColors(15, 1, 0, 7);
    plat::ClrScr();
    for (int r = 1; r <= 25; ++r) {
      plat::GotoXY(1, r);
      plat::Write(std::string(79, '.'));
    }
  }
};

TEST_F(AppJobProgress, WindowGaugeAndIndicatorThenTheScreenComesBack) {
  Table("T.DBF", dbf::Generated(1, 3));
  USE(areas, "T.DBF");
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(plat::ScreenRow(r));
  plat::GotoXY(1, 9);

  std::optional<JobProgressWindow> progress(std::in_place, areas);
  const std::vector<std::string> window = Window();
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(plat::ScreenRow(r), before[r - 1]) << r;
  for (int r = 10; r <= 21; ++r) EXPECT_EQ(plat::ScreenRow(r), window[r - 10]) << r;
  // Black on red inside the box, the gauge white on blue, the shadow beside.
  EXPECT_EQ(plat::AttrRow(15), Repeat("1F", 14) + Repeat("40", 3) + Repeat("1F", 45) + Repeat("40", 3) +
                                   Repeat("08", 2) + Repeat("1F", 13));
  EXPECT_EQ(plat::AttrRow(22), Repeat("1F", 16) + Repeat("08", 51) + Repeat("1F", 13));
  plat::TextFile out;
  plat::TextAssign(&out, "OUT.REC");
  ASSERT_EQ(plat::TextRewrite(&out), 0);
  const int32_t fields[] = {1};
  EXPECT_EQ(WriteMergeRecords(Area(), &out, fields), 0);
  EXPECT_EQ(plat::TextClose(&out), 0);
  // Three records fill the bar: yellow on the frame's blue.
  for (int r = 15; r <= 17; ++r) {
    EXPECT_EQ(plat::ScreenRow(r), GaugeRow("│", Repeat("█", 43), "│")) << r;
    EXPECT_EQ(plat::AttrRow(r).substr(36, 86), Repeat("1E", 43)) << r;
  }

  progress.reset();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), before[r - 1]) << r;
  EXPECT_EQ(WindowStackDepth(), 0);
  EXPECT_EQ(ColorStackDepth(), 0);
  EXPECT_EQ(Colors.StdAttr, 0x1F);
  EXPECT_EQ(plat::CursorCol(), 1);
  EXPECT_EQ(plat::CursorRow(), 9);
  EXPECT_EQ(ReadFile("OUT.REC"), "R1F1\r\n\r\nR2F1\r\n\r\nR3F1\r\n\r\n");
}

// A write that stalls at the first record (a slow or hung disk) must find
// the whole window on the terminal, not a step of its opening animation.
TEST_F(AppJobProgress, TheWholeWindowIsShownBeforeTheFirstRecord) {
  Table("T.DBF", dbf::Generated(1, 3));
  USE(areas, "T.DBF");
  plat::PresentNow();
  const JobProgressWindow progress(areas);
  const std::vector<std::string> window = Window();
  for (int r = 10; r <= 21; ++r) EXPECT_EQ(plat::ShownRow(r), window[r - 10]) << r;
  EXPECT_EQ(plat::ShownRow(9), plat::ScreenRow(9));
}

// With --skip-deleted the deleted records are read but not written: the
// bar still fills.
TEST_F(AppJobProgress, TheGaugeFollowsEveryRecordWhenDeletedOnesAreLeftOut) {
  dbf::Table t = dbf::Generated(1, 3);
  t.records[1].deleted = t.records[2].deleted = true;
  Table("T.DBF", t);
  USE(areas, "T.DBF");
  plat::GotoXY(1, 9);
  std::optional<JobProgressWindow> progress(std::in_place, areas);
  plat::TextFile out;
  plat::TextAssign(&out, "OUT.REC");
  ASSERT_EQ(plat::TextRewrite(&out), 0);
  const int32_t fields[] = {1};
  MergeTally tally;
  MergeOptions options;
  options.skipDeleted = true;
  options.tally = &tally;
  EXPECT_EQ(WriteMergeRecords(Area(), &out, fields, options), 0);
  EXPECT_EQ(plat::TextClose(&out), 0);
  for (int r = 15; r <= 17; ++r) EXPECT_EQ(plat::ScreenRow(r), GaugeRow("│", Repeat("█", 43), "│")) << r;
  progress.reset();
  EXPECT_EQ(ReadFile("OUT.REC"), "R1F1\r\n\r\n");
  EXPECT_EQ(tally.deletedLeftOut, 2u);
}

}  // namespace
