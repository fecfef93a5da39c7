// How the screen reaches a real terminal emulator: resizes, a locale without
// UTF-8, terminals without an alternate screen, waits, the cursor.
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kQuestion[] = "Do you wish to view the DEFAULT.REC file just created Y/N ?";

class EndToEndTerminal : public tmux::EndToEndTest {
 protected:
  EndToEndTerminal() : EndToEndTest("e2e-terminal") {}
  void SetUp() override {
    EndToEndTest::SetUp();
    if (!dir_.empty()) dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(3, 4));
  }
  // Runs to the viewer question: one field tagged, DEFAULT.REC written.
  bool StartToQuestion(tmux::Pane& pane, const std::string& env = "") {
    if (!tmux::StartProgram(pane, dir_, "customer", env) || !tmux::WaitForText(pane, "F3         Date"))
      return false;
    tmux::SendKeys(pane, {"Space"});
    tmux::SendKeys(pane, {"Enter"});
    return tmux::WaitForText(pane, kQuestion);
  }
};

// Below 80x25 the notice stands over the program, which waits: a key typed
// then answers nothing. Large enough again, the screen comes back; larger,
// it sits at the top left. Ctrl+C still ends the run at the notice.
TEST_F(EndToEndTerminal, ShrunkTerminalShowsTheNoticeUntilLargeAgain) {
  tmux::Pane pane;
  ASSERT_TRUE(StartToQuestion(pane)) << tmux::CaptureText(pane);
  tmux::Resize(pane, 50, 15);
  ASSERT_TRUE(tmux::WaitForText(pane, "has 50 columns and 15 rows")) << tmux::CaptureText(pane);
  EXPECT_EQ(tmux::CaptureText(pane).find("Y/N"), std::string::npos) << tmux::CaptureText(pane);
  EXPECT_NE(tmux::CaptureText(pane).find("Ctrl+C to quit"), std::string::npos) << tmux::CaptureText(pane);
  tmux::SendText(pane, "n");

  tmux::Resize(pane, 80, 25);
  ASSERT_TRUE(tmux::WaitForText(pane, std::string(kQuestion) + "\n")) << tmux::CaptureText(pane);
  EXPECT_NE(tmux::CaptureText(pane).find("Mark the fields you wish to transfer to SPRINT with the Spacebar."),
            std::string::npos)
      << tmux::CaptureText(pane);
  EXPECT_EQ(tmux::CaptureText(pane).find("columns and"), std::string::npos) << tmux::CaptureText(pane);

  tmux::Resize(pane, 100, 30);
  ASSERT_TRUE(tmux::WaitForText(pane, kQuestion));
  std::vector<std::string> rows = tmux::Capture(pane);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], std::string(34, ' ') + "KARVELO");
  EXPECT_EQ(rows[9], kQuestion);
  for (size_t r = 25; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r;
  EXPECT_FALSE(tmux::WaitForExit(pane, 200).has_value());  // the "n" answered nothing

  tmux::Resize(pane, 70, 20);
  ASSERT_TRUE(tmux::WaitForText(pane, "has 70 columns and 20 rows")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"C-c"});
  EXPECT_EQ(tmux::WaitForExit(pane), 255) << tmux::CaptureText(pane);
  EXPECT_NE(tmux::CaptureText(pane).find("^C"), std::string::npos) << tmux::CaptureText(pane);
}

// A terminal without an alternate screen keeps the last frame drawn: it is
// the final screen, not the dialog before it, and a halt box shows once.
TEST_F(EndToEndTerminal, WithoutAnAlternateScreenTheFinalScreenStays) {
  std::ofstream(dir_ + "/NOTATABLE.DBF") << "This is a text file, not a table.\n";
  for (const char* term : {"vt100", "linux"}) {
    SCOPED_TRACE(term);
    {
      // Esc in the field list: the exit routine's cleared screen.
      tmux::Pane pane;
      ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer", "", term));
      ASSERT_TRUE(tmux::WaitForText(pane, "F3         Date")) << tmux::CaptureText(pane);
      tmux::SendKeys(pane, {"Escape"});
      EXPECT_EQ(tmux::WaitForExit(pane), 0);
      for (const std::string& row : tmux::Capture(pane)) EXPECT_EQ(row, "") << tmux::CaptureText(pane);
      EXPECT_EQ(tmux::Display(pane, "#{cursor_x},#{cursor_y}"), "0,0");
      std::remove((dir_ + "/exitcode").c_str());
    }
    {
      tmux::Pane pane;
      ASSERT_TRUE(tmux::StartProgram(pane, dir_, "notatable", "", term));
      EXPECT_EQ(tmux::WaitForExit(pane), 210);
      std::vector<std::string> rows = tmux::Capture(pane);
      ASSERT_GE(rows.size(), 5u);
      EXPECT_EQ(rows[1], "Program halted.") << tmux::CaptureText(pane);
      EXPECT_EQ(rows[2], "Error # 210 (Not a dBASE data file)");
      EXPECT_EQ(std::count(rows.begin(), rows.end(), "Program halted."), 1) << tmux::CaptureText(pane);
      for (size_t r = 5; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << r << "\n" << tmux::CaptureText(pane);
      std::remove((dir_ + "/exitcode").c_str());
    }
  }
}

// A table that is a FIFO whose writer stalls: the wait shows the screen
// drawn before it (the title), not what was shown before that.
TEST_F(EndToEndTerminal, AStalledTableWaitsUnderTheScreenDrawnBeforeIt) {
  const std::string fifo = dir_ + "/feed.dbf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The stalled writer is this test: it holds the FIFO open before the
  // program starts (a FIFO without a writer reads as empty) and sends
  // nothing. Read and write, so opening does not wait for the program;
  // close on exec, so no tmux process keeps the writing end.
  struct Writer {
    int fd;
    ~Writer() { if (fd >= 0) close(fd); }
  } writer{open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)};
  ASSERT_GE(writer.fd, 0);
  tmux::Pane pane;
  ASSERT_TRUE(tmux::Start(pane, dir_, tmux::Quote(KARVELO_BINARY) + " feed; echo \"exit=$?\" > exitcode"));
  EXPECT_TRUE(tmux::WaitForText(pane, "Move the bar to the file you wish to use")) << tmux::CaptureText(pane);
  int pid = tmux::ProgramPid(pane);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(tmux::WaitForExit(pane), 143);
}

TEST_F(EndToEndTerminal, CursorHiddenInTheListShownAfterThePrompt) {
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer"));
  ASSERT_TRUE(tmux::WaitForText(pane, "F3         Date")) << tmux::CaptureText(pane);
  EXPECT_EQ(tmux::Display(pane, "#{cursor_flag}"), "0");
  tmux::SendKeys(pane, {"Space"});
  tmux::SendKeys(pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(pane, kQuestion));
  // Visible, right after the question on row 10 (tmux counts from 0).
  EXPECT_EQ(tmux::Display(pane, "#{cursor_flag} #{cursor_x},#{cursor_y}"),
            "1 " + std::to_string(sizeof kQuestion - 1) + ",9");
  tmux::SendText(pane, "n");
  EXPECT_EQ(tmux::WaitForExit(pane), 0);
}

TEST_F(EndToEndTerminal, FramesUseLineDrawingOutsideUtf8) {
  const struct {
    const char* env;
    bool utf8;
  } cases[] = {{"", true}, {"LC_ALL=C", false}};
  for (const auto& c : cases) {
    tmux::Pane pane;
    ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer", c.env));
    ASSERT_TRUE(tmux::WaitForText(pane, "F3         Date")) << tmux::CaptureText(pane);
    std::string frame = tmux::Capture(pane, true)[10];
    // The double frame in its own glyphs, or the terminal's line-drawing set
    // (shift-out, then the VT100 letters for the corner and lines).
    EXPECT_EQ(frame.find("\u2554\u2550") != std::string::npos, c.utf8) << c.env << ": " << frame;
    EXPECT_EQ(frame.find("\x0elqq") != std::string::npos, !c.utf8) << c.env << ": " << frame;
    tmux::SendKeys(pane, {"Escape"});
    EXPECT_EQ(tmux::WaitForExit(pane), 0);
    std::remove((dir_ + "/exitcode").c_str());
  }
}

TEST_F(EndToEndTerminal, KeysReachTheLineEditorAsPcKeys) {
  // The rename dialog's one-field form, edited with the keys a person uses;
  // function and Alt keys it ignores must leave nothing in the field.
  std::ofstream(dir_ + "/DEFAULT.REC") << "old\r\n";
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer"));
  ASSERT_TRUE(tmux::WaitForText(pane, "<R>ename, <O>verlay, <E>xit")) << tmux::CaptureText(pane);
  tmux::SendText(pane, "r");
  ASSERT_TRUE(tmux::WaitForText(pane, "New filename for DEFAULT.REC")) << tmux::CaptureText(pane);
  const struct {
    const char* text;               // typed literally first, when not empty
    std::vector<std::string> keys;  // then these named keys
    const char* field;              // the field afterwards
  } steps[] = {
      {"abcd", {}, "abcd"},
      {"", {"Home", "Delete"}, "bcd"},
      {"", {"End", "BSpace"}, "bc"},
      {"", {"Left", "F1", "F10", "M-x", "Insert"}, "bc"},
      {"X\u00e9\u00a3", {}, "bX\u00e9\u00a3c"},  // inserted before the c
  };
  for (const auto& step : steps) {
    if (*step.text) tmux::SendText(pane, step.text);
    if (!step.keys.empty()) tmux::SendKeys(pane, step.keys);
    EXPECT_TRUE(tmux::WaitForText(pane, std::string("New filename for DEFAULT.REC ") + step.field + " "))
        << step.field << "\n" << tmux::CaptureText(pane);
  }
}

}  // namespace
