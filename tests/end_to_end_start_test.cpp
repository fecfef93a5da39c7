// The real program in a real terminal emulator: start-up, the ways it ends
// early, and what stays in the terminal afterwards.
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

namespace {

// Runs the program in a tmux pane and checks what a user sees at start-up and after an early end.
// Tests put their input files into the fixture's directory `dir_`, start the program there, and
// wait for a known text before capturing rows or sending keys, since the screen is drawn
// asynchronously. The exit status travels through the file `exitcode` in that same directory.
// Tests that loop over cases therefore delete it at the end of each round, or the next wait could
// pick up the previous round's status.
class EndToEndStart : public tmux::EndToEndTest {
 protected:
  EndToEndStart() : EndToEndTest("e2e-start") {}
};

// The lambda takes `unsigned char` because `std::toupper` is undefined for negative values, which
// a plain `char` holds for bytes above 127 where it is signed.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// Only the first half of the bracket: a command starting with this must also write `stty.after`
// once the program has ended, so that `SttySame` has both settings to compare.
constexpr char kSttyWrap[] = "stty -g > stty.before; ";

TEST_F(EndToEndStart, TitleAndInstructionScreensWithATable) {
  dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(3, 4));
  tmux::Pane pane;
  // The argument is in capitals while the file on disk is `customer.dbf`, so the test also needs
  // the lookup to get past the difference in case.
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "CUSTOMER"));
  ASSERT_TRUE(tmux::WaitForText(pane, "F3         Date")) << tmux::CaptureText(pane);
  std::vector<std::string> rows = tmux::Capture(pane);
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[0], std::string(34, ' ') + "KARVELO");
  EXPECT_NE(rows[4].find("Mark the fields you wish to transfer"), std::string::npos) << tmux::CaptureText(pane);
  EXPECT_NE(tmux::CaptureText(pane).find("F1         Character"), std::string::npos);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
}

TEST_F(EndToEndStart, TitleScreenUnderTheExistingFileWarning) {
  dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(2, 2));
  // An existing DEFAULT.REC is what brings up the warning; its content serves again at the end to
  // show that leaving by "e" did not overwrite it.
  std::ofstream(dir_ + "/DEFAULT.REC") << "old\r\n";
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer"));
  ASSERT_TRUE(tmux::WaitForText(pane, "DEFAULT.REC exists")) << tmux::CaptureText(pane);
  std::vector<std::string> rows = tmux::Capture(pane);
  EXPECT_EQ(rows[0], std::string(34, ' ') + "KARVELO");
  EXPECT_EQ(rows[8], std::string(20, ' ') + "Move the bar to the file you wish to use to build");
  // Box frames in their code page 437 glyphs.
  EXPECT_NE(tmux::CaptureText(pane).find("\u2554"), std::string::npos) << tmux::CaptureText(pane);
  tmux::SendText(pane, "e");
  EXPECT_EQ(tmux::WaitForExit(pane), 0);
  std::ifstream old(dir_ + "/DEFAULT.REC");
  std::string line;
  std::getline(old, line);
  // `getline` drops only the line feed, so the carriage return of "old\r\n" is still there.
  EXPECT_EQ(line, "old\r");
}

TEST_F(EndToEndStart, ColourDisplayOrMonochromeWithNoColor) {
  dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(2, 2));
  std::ofstream(dir_ + "/DEFAULT.REC") << "old\r\n";
  struct Case {
    const char* env;
    bool blueBackground;  // the colour scheme's white on blue
  };
  for (const Case& c : {Case{"", true}, Case{"NO_COLOR=1", false}}) {
    tmux::Pane pane;
    ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer", c.env));
    ASSERT_TRUE(tmux::WaitForText(pane, "DEFAULT.REC exists")) << tmux::CaptureText(pane);
    // The second argument keeps the colour escape sequences in the rows, which the checks below
    // search for.
    std::vector<std::string> rows = tmux::Capture(pane, true);
    std::string title = rows[0];
    // PC colour 1 is blue (44), 4 red (41): the title in white on blue,
    // the warning box in white (bright, 97) on red.
    EXPECT_EQ(title.find("\x1b[44m") != std::string::npos, c.blueBackground) << c.env << ": " << title;
    // One contiguous search string: foreground 97 must come directly before background 41. With
    // NO_COLOR=1 the same search has to fail.
    EXPECT_EQ(rows[13].find("\x1b[97m\x1b[41m") != std::string::npos, c.blueBackground) << c.env << ": " << rows[13];
    EXPECT_NE(title.find("KARVELO"), std::string::npos);
    tmux::SendKeys(pane, {"Escape"});
    EXPECT_EQ(tmux::WaitForExit(pane), 0) << c.env;
    std::remove((dir_ + "/exitcode").c_str());
  }
}

TEST_F(EndToEndStart, MissingTableEndsWithItsNameAndTwo) {
  // With this file present, the overwrite warning would show up if the program got that far; the
  // last check makes sure the missing table ends the run first.
  std::ofstream(dir_ + "/DEFAULT.REC") << "old\r\n";
  tmux::Pane pane;
  // `s=$?` has to come straight after the program, because the following `stty` replaces `$?` with
  // its own status.
  ASSERT_TRUE(tmux::Start(pane, dir_, std::string(kSttyWrap) + tmux::Quote(KARVELO_BINARY) +
                                          " NOSUCH; s=$?; stty -g > stty.after; echo \"exit=$s\" > exitcode"));
  EXPECT_EQ(tmux::WaitForExit(pane), 2) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::SttySame(dir_));
  std::vector<std::string> rows = tmux::Capture(pane);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "KARVELO: table NOSUCH.DBF not found") << tmux::CaptureText(pane);
  EXPECT_EQ(tmux::CaptureText(pane).find("DEFAULT.REC exists"), std::string::npos) << tmux::CaptureText(pane);
}

TEST_F(EndToEndStart, NotATableLeavesTheHaltBoxInTheTerminal) {
  std::ofstream(dir_ + "/NOTATABLE.DBF") << "This is a text file, not a table.\n";
  tmux::Pane pane;
  ASSERT_TRUE(tmux::Start(pane, dir_, std::string(kSttyWrap) + tmux::Quote(KARVELO_BINARY) +
                                          " notatable; s=$?; stty -g > stty.after; echo \"exit=$s\" > exitcode"));
  ASSERT_EQ(tmux::WaitForExit(pane), 210) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::SttySame(dir_));
  std::string text = tmux::CaptureText(pane);
  std::vector<std::string> rows = tmux::Capture(pane);
  // The box is looked up by its first line rather than at a fixed row, as it is printed into the
  // normal screen; the three lines after it are then checked relative to that.
  auto at = std::find(rows.begin(), rows.end(), "Program halted.");
  ASSERT_NE(at, rows.end()) << text;
  ASSERT_LT(at + 3, rows.end());
  EXPECT_EQ(at[1], "Error # 210 (Not a dBASE data file)");
  // The message shows the whole path in capitals, so the directory goes through `Upper` before
  // comparing.
  EXPECT_EQ(at[2], Upper(dir_) + "/NOTATABLE.DBF is not a dBASE database.");
  EXPECT_EQ(at[3], std::string(80, '-'));
  // Printed once, after full-screen mode ended.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Program halted."), 1) << text;
}

TEST_F(EndToEndStart, SmallTerminalWaitsForTheSizeItNeeds) {
  dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(2, 2));
  tmux::Pane pane;
  // One row short of the minimum, and the resize below adds just that row: 80x25 itself must be
  // enough.
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer", "", "xterm-256color", 80, 24));
  ASSERT_TRUE(tmux::WaitForText(pane, "at least 80 columns and 25 rows")) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::WaitForText(pane, "has 80 columns and 24 rows")) << tmux::CaptureText(pane);
  tmux::Resize(pane, 80, 25);
  ASSERT_TRUE(tmux::WaitForText(pane, "Fields to choose from")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0);
}

// Esc at the notice gives up before the program has started; Ctrl+C ends
// it as everywhere else.
TEST_F(EndToEndStart, EscOrCtrlCAtTheSizeNotice) {
  // No table is named and none is written, so the notice has to come before any table is needed.
  // Esc gives 1 here, unlike the 0 it gives in the field list.
  const struct {
    const char* key;
    int code;
    bool caretC;
  } cases[] = {{"Escape", 1, false}, {"C-c", 255, true}};
  for (const auto& c : cases) {
    tmux::Pane pane;
    ASSERT_TRUE(tmux::Start(pane, dir_, std::string(kSttyWrap) + tmux::Quote(KARVELO_BINARY) +
                                            "; s=$?; stty -g > stty.after; echo \"exit=$s\" > exitcode",
                            "xterm-256color", 70, 20));
    ASSERT_TRUE(tmux::WaitForText(pane, "has 70 columns and 20 rows")) << tmux::CaptureText(pane);
    tmux::SendKeys(pane, {c.key});
    EXPECT_EQ(tmux::WaitForExit(pane), c.code) << c.key;
    EXPECT_TRUE(tmux::SttySame(dir_)) << c.key;
    std::vector<std::string> rows = tmux::Capture(pane);
    // An equality of two booleans: after Ctrl+C the first row must be "^C", after Esc it must not
    // be. The `empty()` test keeps `rows[0]` valid.
    EXPECT_EQ(!rows.empty() && rows[0] == "^C", c.caretC) << c.key << "\n" << tmux::CaptureText(pane);
    std::remove((dir_ + "/exitcode").c_str());
  }
}

// COLUMNS and LINES in the environment do not hide the terminal's real size.
TEST_F(EndToEndStart, TheRealSizeWinsOverColumnsAndLines) {
  dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(2, 2));
  // Each case would turn out the other way if the variables counted: 60x20 would bring the notice
  // in an 80x25 pane, and 100x40 would hide it in a 70x20 one.
  const struct {
    const char* env;
    int cols, rows;
    const char* shown;
  } cases[] = {
      {"COLUMNS=60 LINES=20", 80, 25, "Fields to choose from"},
      {"COLUMNS=100 LINES=40", 70, 20, "This terminal has 70 columns and 20 rows."},
  };
  for (const auto& c : cases) {
    tmux::Pane pane;
    ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer", c.env, "xterm-256color", c.cols, c.rows));
    EXPECT_TRUE(tmux::WaitForText(pane, c.shown)) << c.env << "\n" << tmux::CaptureText(pane);
    tmux::SendKeys(pane, {"Escape"});
    // Only that it ends is checked, since Esc gives 0 from the field list but 1 from the size
    // notice.
    EXPECT_TRUE(tmux::WaitForExit(pane).has_value()) << c.env;
    std::remove((dir_ + "/exitcode").c_str());
  }
}

TEST_F(EndToEndStart, NoTerminalOrNoUsableTypeEndsWithOne) {
  struct Case {
    const char* term;
    const char* message;
  };
  // Without a terminal the message comes first of all; TERM problems are
  // checked with a pane, where standard input and output are a terminal.
  tmux::PlainRun r = tmux::RunPlain({KARVELO_BINARY}, "/dev/null", {"TERM=xterm"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("standard input is not a terminal"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());

  const Case cases[] = {
      {"dumb", "cannot position the cursor"},
      {"no-such-terminal-type", "not known to terminfo"},
      {"", "TERM is not set"},
  };
  for (const Case& c : cases) {
    tmux::Pane pane;
    std::string term = c.term;
    // An empty `term` stands for an unset variable: the pane itself starts as xterm, and the shell
    // drops TERM just before running the program.
    std::string setTerm = term.empty() ? "unset TERM; " : "";
    ASSERT_TRUE(tmux::Start(pane, dir_,
                            setTerm + tmux::Quote(KARVELO_BINARY) +
                                " 2> err.txt; echo \"exit=$?\" > exitcode",
                            term.empty() ? "xterm" : term));
    EXPECT_EQ(tmux::WaitForExit(pane), 1) << c.term;
    std::ifstream err(dir_ + "/err.txt");
    std::string line;
    // Only the first line of standard error is read, so the reason must stand there.
    std::getline(err, line);
    EXPECT_NE(line.find(c.message), std::string::npos) << c.term << ": " << line;
    std::remove((dir_ + "/exitcode").c_str());
  }
}

}  // namespace
