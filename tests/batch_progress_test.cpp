// The batch path's progress line: shown on standard error when that is a
// terminal (here a tmux pane, whose output is logged), erased at the end;
// nothing when standard error is a file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Waits until the file at `path` holds `text` somewhere (a shell writes a
// file after creating it; tmux logs the pane a little after showing it).
bool WaitForFileText(const std::string& path, const std::string& text) {
  for (int i = 0; i < 400 && Slurp(path).find(text) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return Slurp(path).find(text) != std::string::npos;
}

TEST(BatchTerminal, ProgressLineOnATerminalIsErasedAtTheEnd) {
  ASSERT_TRUE(tmux::Available()) << "tmux is required; scripts/deps.sh installs it";
  std::string dir = dbf::ScratchDir("karvelo-batch-progress");
  dbf::WriteTable(dir + "/big.dbf", dbf::Generated(3, 3000));
  tmux::Pane pane;
  // The command waits for the log to be attached before it starts.
  // "first run over" goes to the pane after the first run: once tmux shows
  // it (and logs it), everything the run wrote has been taken in.
  std::string cmd = "while [ ! -e go ]; do sleep 0.05; done; '" KARVELO_BINARY
                    "' --fields=F1 big; echo $? > done; echo first run over; '" KARVELO_BINARY
                    "' --fields=F1 --force big 2> err.txt; echo $? > done2";
  ASSERT_TRUE(tmux::Start(pane, dir, cmd));
  std::string pipe = "tmux -L " + pane.socket + " pipe-pane -t main 'cat >> " + dir + "/pane.log'";
  ASSERT_EQ(std::system(pipe.c_str()), 0);
  std::ofstream(dir + "/go").put('\n');
  ASSERT_TRUE(WaitForFileText(dir + "/done", "\n"));
  EXPECT_EQ(Slurp(dir + "/done"), "0\n");
  ASSERT_TRUE(tmux::WaitForText(pane, "first run over")) << tmux::CaptureText(pane);
  ASSERT_TRUE(WaitForFileText(dir + "/pane.log", "first run over"));
  std::string log = Slurp(dir + "/pane.log");
  EXPECT_NE(log.find(" of 3000 records ("), std::string::npos) << log;
  // Erased: the pane shows no progress line once the run has ended.
  EXPECT_EQ(tmux::CaptureText(pane).find("records ("), std::string::npos) << tmux::CaptureText(pane);
  // Standard error to a file: no progress at all (the forced rewrite).
  ASSERT_TRUE(WaitForFileText(dir + "/done2", "\n"));
  EXPECT_EQ(Slurp(dir + "/done2"), "0\n");
  EXPECT_EQ(Slurp(dir + "/err.txt"), "");
  dbf::RemoveTree(dir);
}

}  // namespace
