// The driver: choosing the table, the title and instruction screens, the
// tag list's place, the empty table, the monochrome display and the exit.
#include <string>
#include <vector>

#include "app/driver.h"
#include "dialogs/list_engine.h"
#include "screen/colors.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

dbf::Table Small() {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 8, 0}};
  t.records = {{{"Ann"}, false}};
  return t;
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

class AppDriver : public AppRun {};

TEST_F(AppDriver, NameWithoutExtensionOpensTheDbfInAnyCase) {
  Table("customer.dbf", Small());
  auto run = RunKeepingJob({"CUSTOMER"}, {kEsc});  // Esc in the tag list: it was opened
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(KeptJob().tablePath.str(), plat::FullPath(dir + "/CUSTOMER.DBF"));
}

// A table named that is not there ends the run before the question about
// an existing DEFAULT.REC: the cleared screen, its name afterwards, code 2.
TEST_F(AppDriver, MissingTableEndsWithItsNameBeforeAnyQuestion) {
  const struct {
    std::string arg, shown;
    bool oldMergeFile;
  } cases[] = {
      {"NOSUCH", "NOSUCH.DBF", false},
      {"nosuch", "nosuch.DBF", true},
      {"nosuch.dat", "nosuch.dat", true},
  };
  for (const auto& c : cases) {
    plat::HeadlessReset();
    if (c.oldMergeFile) WriteFile("DEFAULT.REC", "old");
    auto run = Run({c.arg}, {Key('o')});
    EXPECT_EQ(run.exitCode, 2) << c.arg;
    EXPECT_EQ(run.closingMessage, "KARVELO: table " + c.shown + " not found\n");
    EXPECT_EQ(plat::KeysLeft(), 1u) << c.arg;  // nothing waited for a key
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "") << c.arg << " row " << r;
    EXPECT_EQ(plat::AttrRow(1), Repeat("07", 80));
    EXPECT_EQ(plat::AttrRow(25), Repeat("07", 80));
    EXPECT_EQ(ReadFile("DEFAULT.REC"), c.oldMergeFile ? "old" : "") << c.arg;
  }
}

TEST_F(AppDriver, WildcardArgumentGetsTheExtensionAndAPickList) {
  Table("CB.DBF", Small());
  Table("CA.DBF", Small());
  Table("X.DBF", Small());
  // The list is sorted: Enter picks CA.DBF, Esc leaves its tag list.
  auto run = RunKeepingJob({"c*"}, {kEnter, kEsc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(Upper(KeptJob().tablePath).str(), Upper(Text(plat::FullPath(dir) + "/CA.DBF")).str());
}

TEST_F(AppDriver, PickListWithoutArgumentAndEscLeaving) {
  Table("B.DBF", Small());
  Table("A.DBF", Small());
  auto run = Run({}, {kBreak});
  EXPECT_EQ(run.exitCode, 255);
  // " Databases " at (2,5)-(14,15), shrunk to two files and widened to 16 columns.
  std::string top = plat::ScreenRow(5);
  EXPECT_NE(top.find("Databases"), std::string::npos) << Screen();
  EXPECT_NE(plat::ScreenRow(6).find("A.DBF"), std::string::npos) << Screen();
  EXPECT_NE(plat::ScreenRow(7).find("B.DBF"), std::string::npos) << Screen();

  plat::HeadlessReset();
  run = Run({}, {kEsc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "") << r;
}

TEST_F(AppDriver, NoTablesShowNoFilesAndOnlyEscLeaves) {
  auto run = Run({}, {kEnter, Key('x'), kEsc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
}

// The title screen with the colour scheme: white on blue, under the pick
// list (which covers columns 2 to 17 only).
TEST_F(AppDriver, TitleScreenInTheColourScheme) {
  Table("A.DBF", Small());
  auto run = Run({}, {kBreak});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(plat::ScreenRow(1), std::string(34, ' ') + "KARVELO");
  EXPECT_EQ(plat::ScreenRow(2), std::string(22, ' ') + "dBASE table to merge file converter");
  EXPECT_EQ(plat::ScreenRow(3), std::string(33, ' ') + "Version " KARVELO_VERSION);
  EXPECT_EQ(plat::ScreenRow(8), "");
  EXPECT_EQ(plat::ScreenRow(9), std::string(20, ' ') + "Move the bar to the file you wish to use to build");
  EXPECT_EQ(plat::ScreenRow(10), std::string(25, ' ') + "SPRINT'S DEFAULT.REC file for merging");
  EXPECT_EQ(plat::ScreenRow(11), std::string(23, ' ') + "into a SPRINT LETTER FILE.  When done use");
  EXPECT_EQ(plat::ScreenRow(12), std::string(25, ' ') + "the <ENTER> key to go to the next step.");
  EXPECT_EQ(plat::ScreenRow(13), "");
  EXPECT_EQ(plat::AttrRow(1), Repeat("1F", 80));
  EXPECT_EQ(plat::AttrRow(12), Repeat("1F", 80));
  EXPECT_EQ(plat::AttrRow(25), Repeat("1F", 80));
}

// The screen as the first list wait found it.
std::vector<std::string> listPicture;
void TakeListPicture() {
  if (!listPicture.empty()) return;
  for (int r = 1; r <= 25; ++r) listPicture.push_back(plat::ScreenRow(r));
}
int ProgramWithListPicture() {
  StartUp();
  Widgets widgets;
  OnListKeyWaits(widgets, TakeListPicture);
  RunProgram(widgets);
}

// Where the instruction screen leaves the cursor decides where the tag list
// stands: columns 11 to 46 from row 11, ten rows down or to the field count.
TEST_F(AppDriver, InstructionScreenAndTagListPlace) {
  const std::string head = std::string(10, ' ') + "╔══════ Fields to choose from ═════╗";
  const std::string foot = std::string(10, ' ') + "╚" + Repeat("═", 34) + "╝";
  const std::string footMore = std::string(10, ' ') + "╚" + Repeat("═", 32) + "↓═╝";
  auto item = [](int n) {
    static const char* const kTypes[] = {"Character   6", "Numeric     5", "Date        8",
                                         "Logical     1"};
    std::string name = "F" + std::to_string(n);
    std::string text = name + std::string(11 - name.size(), ' ') + kTypes[(n - 1) % 4] + "   0";
    return std::string(10, ' ') + "║" + text + std::string(34 - text.size(), ' ') + "║";
  };
  const std::vector<std::string> instructions = {
      std::string(34, ' ') + "KARVELO",
      std::string(22, ' ') + "dBASE table to merge file converter",
      std::string(33, ' ') + "Version " KARVELO_VERSION,
      "",
      std::string(15, ' ') + "Mark the fields you wish to transfer to SPRINT with the Spacebar.",
      "",
      std::string(15, ' ') + "When done use the <ENTER> key to go to the next step.",
      "", "", ""};
  struct Case {
    int fields;
    int bottom;
    bool more;  // the scroll arrow on the bottom line
  };
  for (Case c : {Case{30, 21, true}, Case{15, 25, true}, Case{5, 18, false}}) {
    SCOPED_TRACE(c.fields);
    plat::HeadlessReset();
    listPicture.clear();
    Table("T.DBF", dbf::Generated(c.fields, 1));
    plat::ScriptKeys({kEsc});
    auto run = plat::RunHeadless({"T"}, ProgramWithListPicture);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(listPicture.size(), 25u);
    std::vector<std::string> expected = instructions;
    expected.push_back(head);
    const std::string emptyItem = std::string(10, ' ') + "║" + std::string(34, ' ') + "║";
    for (int row = 12; row < c.bottom; ++row) {
      int n = row - 11;
      expected.push_back(n <= c.fields ? item(n) : emptyItem);
    }
    expected.push_back(c.more ? footMore : foot);
    while (expected.size() < 25) expected.push_back("");
    for (int r = 0; r < 25; ++r) EXPECT_EQ(listPicture[r], expected[r]) << "row " << r + 1;
  }
}

TEST_F(AppDriver, EmptyTableShowsItsPromptAndWaitsForOneKey) {
  dbf::Table t = Small();
  t.records.clear();
  Table("EMPTY.DBF", t);
  auto run = Run({"EMPTY"}, {kBreak});
  EXPECT_EQ(run.exitCode, 255);
  // Written where the title screen left the cursor: column 1, row 14.
  EXPECT_EQ(plat::ScreenRow(14), "Empty Database, No records available to transfer...^C");

  plat::HeadlessReset();
  run = Run({"EMPTY"}, {Key('x')});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_FALSE(Exists("DEFAULT.REC"));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "") << r;
}

TEST_F(AppDriver, MonochromeDisplayKeepsItsColoursAndEndsLightGreyOnBlack) {
  Table("T.DBF", Small());
  // A monochrome display whose text under the cursor is black on grey.
  auto monochrome = [] {
    plat::Bios().videoMode = 7;
    plat::ScreenMemory()[plat::CellOffset(1, 1) + 1] = 0x70;
  };
  monochrome();
  auto run = Run({"T"}, {kBreak});
  EXPECT_EQ(run.exitCode, 255);
  // No colour scheme: the instruction screen is written in the colour found
  // at start, and the colour set keeps its start-up values.
  EXPECT_EQ(plat::AttrRow(5), Repeat("70", 80));
  EXPECT_EQ(Colors.StdAttr, 0x07);
  EXPECT_EQ(Colors.EnhAttr, 0x70);

  plat::HeadlessReset();
  monochrome();
  run = Run({"T"}, {kEsc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::TextAttr(), 0x07);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::AttrRow(r), Repeat("07", 80)) << r;
  EXPECT_EQ(plat::CursorShape(), 0x0C0D);
}

TEST_F(AppDriver, ColourDisplayEndsLightGreyOnBlackWithTheCursorShown) {
  Table("T.DBF", Small());
  plat::Bios().videoMode = 0x12;  // a graphics mode becomes colour text mode 3
  auto run = Run({"T"}, {kEsc});
  EXPECT_EQ(plat::Bios().videoMode, 3);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Colors.StdAttr, 0x07);
  EXPECT_EQ(Colors.EnhAttr, 0x70);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::AttrRow(r), Repeat("07", 80)) << r;
  EXPECT_EQ(plat::CursorShape(), 0x0607);
  EXPECT_EQ(plat::CursorCol(), 1);
  EXPECT_EQ(plat::CursorRow(), 1);
}

}  // namespace
