// The activity indicator and the new-file-name test.
#include <filesystem>
#include <fstream>

#include "screen/direct.h"
#include "table/valid_file_name.h"
#include "tests/table_test_support.h"

namespace {

using tabletest::TableTest;

class TableActivity : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    RowFirstCoords = false;
  }
  void TearDown() override {
    RowFirstCoords = false;
    TableTest::TearDown();
  }
};

TEST_F(TableActivity, TicksTurnTheArrowAndLeaveTheAttribute) {
  plat::ScreenMemory()[plat::CellOffset(80, 1) + 1] = 0x4E;
  ActivityTick();  // off: nothing
  EXPECT_EQ(plat::CellChar(80, 1), ' ');
  ActivityOn();
  EXPECT_EQ(plat::CellChar(80, 1), ' ');  // switching on draws nothing
  std::vector<uint8_t> seen;
  for (int i = 0; i < 4; ++i) {
    ActivityTick();
    seen.push_back(plat::CellChar(80, 1));
  }
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x1F, 0x11, 0x1E, 0x10}));
  EXPECT_EQ(plat::CellAttr(80, 1), 0x4E);
  ActivityOff();
  EXPECT_EQ(plat::CellChar(80, 1), 0x10);  // the last arrow stays
}

TEST_F(TableActivity, MovingWhileOnErasesAndRedraws) {
  ActivityOn();
  ActivityTick();
  SetActivityPos(40, 16);
  EXPECT_EQ(plat::CellChar(80, 1), ' ');
  EXPECT_EQ(plat::CellChar(40, 16), 0x10);
  ActivityTick();  // the step goes on from where it was
  EXPECT_EQ(plat::CellChar(40, 16), 0x11);
}

TEST_F(TableActivity, MovingWhileOffNeitherErasesNorDraws) {
  ActivityOn();
  ActivityTick();
  ActivityOff();
  SetActivityPos(10, 5);
  EXPECT_EQ(plat::CellChar(80, 1), 0x1F);
  EXPECT_EQ(plat::CellChar(10, 5), ' ');
  ActivityOn();
  ActivityTick();
  EXPECT_EQ(plat::CellChar(10, 5), 0x11);
  EXPECT_EQ(plat::CellChar(80, 1), 0x1F);
}

TEST_F(TableActivity, PositionsClampedAndReadByTheCoordinateSwitch) {
  ActivityOn();
  struct Case {
    bool rowFirst;
    int16_t a, b;
    int col, row;
  } cases[] = {
      {false, 0, 3, 1, 3}, {false, 120, 3, 80, 3}, {false, 5, -4, 5, 1},
      {true, 15, 39, 40, 16}, {true, 0, 0, 1, 1}, {true, 2, 200, 80, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
    RowFirstCoords = c.rowFirst;
    SetActivityPos(c.a, c.b);
    EXPECT_EQ(plat::CellChar(c.col, c.row), 0x10);
    SetActivityPos(c.rowFirst ? 24 : 80, c.rowFirst ? 79 : 25);  // away again
    EXPECT_EQ(plat::CellChar(c.col, c.row), ' ');
  }
}

TEST_F(TableActivity, CellFoundThroughTheCursorInTheCurrentWindow) {
  plat::GotoXY(7, 9);
  plat::SetWindow(11, 3, 50, 12);
  const int x = plat::WhereX(), y = plat::WhereY();
  ActivityOn();
  // Inside the window: window-relative coordinates taken as screen cells.
  SetActivityPos(2, 2);
  EXPECT_EQ(plat::CellChar(2, 2), 0x10);
  // Beyond the window's last row the cursor stays, and so gives the cell.
  SetActivityPos(3, 40);
  EXPECT_EQ(plat::CellChar(x, y), 0x10);
  EXPECT_EQ(plat::WhereX(), x);  // the cursor is put back
  EXPECT_EQ(plat::WhereY(), y);
  plat::SetWindow(1, 1, 80, 25);
}

TEST_F(TableActivity, RecordReadsTickTheIndicator) {
  areas.hooks.recordActivityHook = ActivityTick;  // as the program's work areas have it
  USE(areas, Write("t.dbf", dbf::Generated(2, 5)));
  SetActivityPos(40, 16);
  ActivityOn();
  SKIP(Area(), 1);
  EXPECT_EQ(plat::CellChar(40, 16), 0x1F);
  SKIP(Area(), 2);
  EXPECT_EQ(plat::CellChar(40, 16), 0x1E);
}

// ---- ValidFileName -----------------------------------------------------------

class TableFileName : public TableTest {
 protected:
  void Make(const std::string& name, const std::string& content = "keep") {
    std::ofstream(dir_ + "/" + name) << content;
  }
  std::string Content(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  size_t Entries() {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir_); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  }
};

TEST_F(TableFileName, JudgesNamesAndLeavesNothingBehind) {
  Make("exists.txt");
  Make(".hidden");
  std::filesystem::create_directory(dir_ + "/sub");
  const size_t before = Entries();
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"", false},          {"   ", false},          {"new name.txt", false},
      {"NEWNAME.TXT", true}, {"C:NEWNAME.TXT", true}, {"  padded.txt  ", true},
      {"exists.txt", true}, {"EXISTS.TXT", true},    {"ex*.t?t", true},
      {".hidden", true},    {"sub/new.txt", true},   {"sub", true},
      {"nowhere/deeper/x.txt", false},               {"sub/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidFileName(c.name), c.valid);
    EXPECT_EQ(Entries(), before);
  }
  EXPECT_EQ(Content("exists.txt"), "keep");
}

// Names the PC's file system refused fail where it refused them, at the
// create step: nothing before the dot, ? * " < > | + = ; , [ ] and control
// bytes. An existing entry that the name matches still makes it valid first.
TEST_F(TableFileName, NamesThePcRefusedFailAtTheCreateStep) {
  Make("exists.txt");
  const size_t before = Entries();
  const char* refused[] = {".rec", "q?.xyz", "a*.rec", "a\"b.rec", "a<b", "a>b", "a|b", "a+b",
                           "a=b",  "a;b",    "a,b",    "a[1].rec",  "a]b", "a\x01b", "a\x1f", "sub/.rec"};
  std::filesystem::create_directory(dir_ + "/sub");
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ValidFileName(name));
    EXPECT_EQ(Entries(), before + 1);
  }
  for (const char* name : {"ex*.t?t", "*.txt", "a-b_c.r~c", "a!b#c$d", "\x82t\xe9.rec"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ValidFileName(name));
    EXPECT_EQ(Entries(), before + 1);
  }
}

TEST_F(TableFileName, CreatableDirectoryIsValidAndRemovedAgain) {
  EXPECT_TRUE(ValidFileName("fresh/new.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/fresh"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/new.txt"));
}

// The bare name is tried in the current directory; a file already there
// proves the name and is never created over, truncated or erased.
TEST_F(TableFileName, ExistingBareNameInCurrentDirectoryIsValidAndUntouched) {
  std::filesystem::create_directory(dir_ + "/sub");
  Make("report.txt", "precious");
  EXPECT_TRUE(ValidFileName("sub/report.txt"));
  EXPECT_EQ(Content("report.txt"), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/sub/report.txt"));
}

TEST_F(TableFileName, EraseFileHaltsWhenItCannot) {
  Make("gone.txt");
  EraseFile("gone.txt");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/gone.txt"));
  EXPECT_HALT(2, "Error erasing gone.txt", EraseFile("gone.txt"));
}

}  // namespace
