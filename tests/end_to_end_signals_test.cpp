// Ending the real program from outside and by Ctrl+C, in a real terminal
// emulator: the terminal is restored and the parent sees how it ended.
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

class EndToEndSignals : public tmux::EndToEndTest {
 protected:
  EndToEndSignals() : EndToEndTest("e2e-signals") {}
  void SetUp() override {
    EndToEndTest::SetUp();
    if (!dir_.empty()) dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(3, 4));
  }
  // Runs the program on customer.dbf up to the field list, keeping the
  // shell's terminal settings before and after it.
  bool StartToFieldList(tmux::Pane& pane, const std::string& before = "") {
    std::string cmd = before + "ulimit -c 0; stty -g > stty.before; " + tmux::Quote(KARVELO_BINARY) +
                      " customer; s=$?; stty -g > stty.after; echo \"exit=$s\" > exitcode";
    return tmux::Start(pane, dir_, cmd) && tmux::WaitForText(pane, "F3         Date");
  }
};

bool ProcessGone(int pid, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    std::getline(stat, s);
    size_t close = s.rfind(')');
    if (s.empty() || (close != std::string::npos && close + 2 < s.size() && s[close + 2] == 'Z')) return true;
    timespec ts{0, 50 * 1000000L};
    nanosleep(&ts, nullptr);
  }
  return false;
}

// A crash signal (SIGSEGV) resets the terminal from its handler; the others
// run the shut-down first.
TEST_F(EndToEndSignals, SignalFromOutsideEndsByThatSignal) {
  const struct {
    int sig;
    int shellStatus;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}, {SIGSEGV, 139}};
  for (const auto& c : cases) {
    tmux::Pane pane;
    ASSERT_TRUE(StartToFieldList(pane)) << tmux::CaptureText(pane);
    int pid = tmux::ProgramPid(pane);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, c.sig), 0);
    EXPECT_EQ(tmux::WaitForExit(pane), c.shellStatus) << c.sig << "\n" << tmux::CaptureText(pane);
    EXPECT_TRUE(tmux::SttySame(dir_)) << c.sig;
    std::remove((dir_ + "/exitcode").c_str());
  }
}

TEST_F(EndToEndSignals, CtrlCInAKeyWaitEndsWith255AndLeavesCaretC) {
  tmux::Pane pane;
  ASSERT_TRUE(StartToFieldList(pane)) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"C-c"});
  EXPECT_EQ(tmux::WaitForExit(pane), 255) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::SttySame(dir_));
  std::string text = tmux::CaptureText(pane);
  EXPECT_NE(text.find("^C"), std::string::npos) << text;
}

TEST_F(EndToEndSignals, FlowControlKeysReachTheProgram) {
  // Ctrl+S and Ctrl+Q are keys here, not flow control: output must not stop,
  // so the list still answers the next key.
  tmux::Pane pane;
  ASSERT_TRUE(StartToFieldList(pane)) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"C-q"});
  tmux::SendKeys(pane, {"C-s"});  // last: nothing after it would resume output
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::SttySame(dir_));
}

TEST_F(EndToEndSignals, StopAndContinueTakesTheTerminalBack) {
  tmux::Pane pane;
  ASSERT_TRUE(StartToFieldList(pane)) << tmux::CaptureText(pane);
  int pid = tmux::ProgramPid(pane);
  ASSERT_GT(pid, 0);
  char tty[256] = {};
  ASSERT_GT(readlink(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), tty, sizeof tty - 1), 0);
  // While it is stopped, something else puts the terminal into cooked mode
  // and wipes the screen.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  ASSERT_EQ(tmux::RunPlain({"sh", "-c", std::string("stty sane < ") + tty + "; printf '\\033[2J' > " + tty}).status, 0);
  ASSERT_TRUE(tmux::WaitForTextGone(pane, "F3         Date")) << tmux::CaptureText(pane);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  tmux::SendKeys(pane, {"Down"});  // the next key poll takes the terminal back
  EXPECT_TRUE(tmux::WaitForText(pane, "F3         Date")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"C-s"});  // a key again, not flow control
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::SttySame(dir_));
}

// Ctrl+Z under a shell with job control: the terminal as the shell had it
// (modes, its own screen) while the program is stopped, then fg brings the
// program back repainted.
TEST_F(EndToEndSignals, CtrlZSuspendsAndFgBringsItBack) {
  std::ofstream(dir_ + "/job.sh") << "set -m\n"
                                     "stty -g > stty.before\n"
                                     "echo shell screen\n"
                                  << tmux::Quote(KARVELO_BINARY)
                                  << " customer 2> stderr.txt\n"
                                     "s=$?\n"
                                     "stty -g > stty.stopped\n"
                                     "echo \"stopped=$s\" > stopped\n"
                                     "read line\n"
                                     "echo \"$line\" > line.txt\n"
                                     "fg\n"
                                     "s=$?\n"
                                     "stty -g > stty.after\n"
                                     "echo \"exit=$s\" > exitcode\n";
  tmux::Pane pane;
  ASSERT_TRUE(tmux::Start(pane, dir_, "bash job.sh"));
  ASSERT_TRUE(tmux::WaitForText(pane, "F3         Date")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Down"});
  // Ctrl+Z stops the program at once, and keys it has not read by then stay
  // for the shell: it comes once the bar stands on the second field.
  ASSERT_TRUE(tmux::WaitForBarOn(pane, "F2         Numeric")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"C-z"});
  for (int waited = 0; File("stopped").empty() && waited < 20000; waited += 50) usleep(50000);
  ASSERT_EQ(File("stopped"), "stopped=148\n") << tmux::CaptureText(pane);  // 128 + SIGTSTP
  EXPECT_EQ(File("stty.stopped"), File("stty.before"));
  std::string shell = tmux::CaptureText(pane);
  EXPECT_NE(shell.find("shell screen"), std::string::npos) << shell;
  EXPECT_EQ(shell.find("Fields to choose from"), std::string::npos) << shell;
  tmux::SendText(pane, "typed in the shell");  // echoed: the shell's modes
  ASSERT_TRUE(tmux::WaitForText(pane, "typed in the shell")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Enter"});

  ASSERT_TRUE(tmux::WaitForText(pane, "Fields to choose from")) << tmux::CaptureText(pane);
  EXPECT_EQ(File("line.txt"), "typed in the shell\n");
  std::vector<std::string> rows = tmux::Capture(pane);
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[0], std::string(34, ' ') + "KARVELO");
  EXPECT_EQ(tmux::CaptureText(pane).find("shell screen"), std::string::npos) << tmux::CaptureText(pane);
  // The bar is still on the second field, and the list answers keys.
  tmux::SendKeys(pane, {"Space"});
  tmux::SendKeys(pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(pane, "Y/N ?")) << tmux::CaptureText(pane);
  tmux::SendText(pane, "n");
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  EXPECT_EQ(File("stty.after"), File("stty.before"));
  EXPECT_EQ(File("DEFAULT.REC").rfind("@TEMPLATE{\r\n<F2>}\r\n", 0), 0u) << File("DEFAULT.REC");
}

TEST_F(EndToEndSignals, ClosedTerminalEndsTheProgram) {
  // With SIGHUP ignored (as under nohup) the program learns it from the
  // terminal's end of input instead.
  for (const char* before : {"", "trap '' HUP; "}) {
    tmux::Pane pane;
    ASSERT_TRUE(StartToFieldList(pane, before)) << tmux::CaptureText(pane);
    int pid = tmux::ProgramPid(pane);
    ASSERT_GT(pid, 0);
    tmux::KillPane(pane);
    EXPECT_TRUE(ProcessGone(pid, 10000)) << before;
  }
}

}  // namespace
