// The dialogs of the real program in a real terminal emulator, as a person
// meets them: the rename form's name tests, a mask that matches no table,
// and the first-letter search of the pick list.
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kWarning[] = "<R>ename, <O>verlay, <E>xit";
constexpr char kNewName[] = "New filename for DEFAULT.REC";

class EndToEndDialogs : public tmux::EndToEndTest {
 protected:
  EndToEndDialogs() : EndToEndTest("e2e-dialogs") {}
  void Put(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
};

// Each name the PC's file system refused gets the FILE NAMING ERROR box and
// another try, and no file of that name is made; a mask that matches the
// table is a name that is taken (NOTE on error). A plain name then renames.
TEST_F(EndToEndDialogs, RenameRefusesNamesThePcRefusedAndOffersAnotherTry) {
  dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(2, 3));
  Put("DEFAULT.REC", "old merge data\r\n");
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer"));
  ASSERT_TRUE(tmux::WaitForText(pane, kWarning)) << tmux::CaptureText(pane);
  tmux::SendText(pane, "r");
  const struct {
    std::string name, box;
  } tries[] = {
      {".rec", " FILE NAMING ERROR "},   {"q?.xyz", " FILE NAMING ERROR "}, {"a*.rec", " FILE NAMING ERROR "},
      {"a+b.rec", " FILE NAMING ERROR "}, {"x[1].rec", " FILE NAMING ERROR "}, {"*.dbf", " NOTE on error "},
  };
  for (const auto& t : tries) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(tmux::WaitForText(pane, kNewName)) << tmux::CaptureText(pane);
    tmux::SendKeys(pane, {"Home", "C-y"});  // the field holds the last try: cleared
    tmux::SendText(pane, t.name);
    tmux::SendKeys(pane, {"Enter"});
    EXPECT_TRUE(tmux::WaitForText(pane, t.box)) << tmux::CaptureText(pane);
    tmux::SendText(pane, "y");
    ASSERT_TRUE(tmux::WaitForTextGone(pane, t.box)) << tmux::CaptureText(pane);
  }
  ASSERT_TRUE(tmux::WaitForText(pane, kNewName)) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Home", "C-y"});
  tmux::SendText(pane, "old.rec");
  tmux::SendKeys(pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(pane, "F2         Numeric")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  EXPECT_EQ(Entries(), (std::set<std::string>{"OLD.REC", "customer.dbf", "exitcode", "stderr.txt"}));
}

// A mask that matches no table is looked at before anything is asked about
// DEFAULT.REC: no question, only the No Files box of the pick list's window
// (rows 11 to 13 from column 11), which Esc alone ends, with 0.
TEST_F(EndToEndDialogs, MaskMatchingNoTableShowsNoFilesBeforeAnyQuestion) {
  Put("DEFAULT.REC", "old merge data\r\n");
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "'z*'"));
  ASSERT_TRUE(tmux::WaitForText(pane, "No Files")) << tmux::CaptureText(pane);
  std::vector<std::string> rows = tmux::Capture(pane);
  ASSERT_GE(rows.size(), 13u);
  // Over the title screen's rows 11 and 12.
  EXPECT_EQ(rows[10], std::string(10, ' ') + "┌─Press <Esc>┐nto a SPRINT LETTER FILE.  When done use")
      << tmux::CaptureText(pane);
  EXPECT_EQ(rows[11], std::string(10, ' ') + "│No Files    │ the <ENTER> key to go to the next step.")
      << tmux::CaptureText(pane);
  EXPECT_EQ(rows[12], std::string(10, ' ') + "└────────────┘") << tmux::CaptureText(pane);
  EXPECT_EQ(tmux::CaptureText(pane).find(kWarning), std::string::npos) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Enter"});
  tmux::SendText(pane, "o");
  EXPECT_FALSE(tmux::WaitForExit(pane, 500).has_value());
  EXPECT_EQ(tmux::CaptureText(pane).find(kWarning), std::string::npos) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  std::ifstream old(dir_ + "/DEFAULT.REC", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old merge data\r\n");
}

// The pick list of the program's own window (nine rows): PgDn shows A2 to
// F1 with the bar on F1; "b" finds no B after it, goes round from the top
// and ends on the first page, A1 to E1, with the bar on B1.
TEST_F(EndToEndDialogs, LetterSearchRoundFromTheTopEndsOnTheFirstPage) {
  for (const char* name : {"A1", "A2", "B1", "B2", "B3", "C1", "D1", "D2", "E1", "F1", "G1"})
    dbf::WriteTable(dir_ + "/" + name + ".DBF", dbf::Generated(1, 1));
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, ""));
  ASSERT_TRUE(tmux::WaitForBarOn(pane, "A1.DBF")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"PageDown"});
  ASSERT_TRUE(tmux::WaitForBarOn(pane, "F1.DBF")) << tmux::CaptureText(pane);
  tmux::SendText(pane, "b");
  ASSERT_TRUE(tmux::WaitForBarOn(pane, "B1.DBF")) << tmux::CaptureText(pane);
  std::vector<std::string> rows = tmux::Capture(pane);
  ASSERT_GE(rows.size(), 14u);
  EXPECT_NE(rows[5].find("A1.DBF"), std::string::npos) << tmux::CaptureText(pane);
  EXPECT_NE(rows[13].find("E1.DBF"), std::string::npos) << tmux::CaptureText(pane);
  EXPECT_EQ(tmux::CaptureText(pane).find("F1.DBF"), std::string::npos) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
}

}  // namespace
