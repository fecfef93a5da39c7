// The batch path's progress line: shown on standard error when that is a
// terminal (here a tmux pane, whose output is logged), erased at the end;
// nothing when standard error is a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// A run that a signal ends while the line shows erases it as well. The table
// is a FIFO fed in two parts, the second after a pause, so that the line is
// due (at least 100 ms after the start) when the reads reach it; then the
// rest never comes and the run waits for it.
TEST(BatchTerminal, ProgressLineIsErasedWhenASignalEndsTheRun) {
  ASSERT_TRUE(tmux::Available()) << "tmux is required; scripts/deps.sh installs it";
  std::string dir = dbf::ScratchDir("karvelo-batch-progress-signal");
  const dbf::Table t = dbf::Generated(1, 2000);
  const std::vector<uint8_t> bytes = dbf::Build(t);
  const size_t header = dbf::HeaderLength(t), record = dbf::RecordLength(t);
  const std::string table = dir + "/big.dbf";
  ASSERT_EQ(mkfifo(table.c_str(), 0644), 0);
  // Read and write, so that neither side waits for the other to open it.
  int fifo = open(table.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  auto send = [&](size_t from, size_t to) {
    ASSERT_EQ(write(fifo, bytes.data() + from, to - from), ssize_t(to - from));
  };
  auto drained = [&] {
    for (int i = 0; i < 400; ++i) {
      int unread = -1;
      if (ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  };
  send(0, header + 300 * record);
  tmux::Pane pane;
  ASSERT_TRUE(tmux::Start(pane, dir, "'" KARVELO_BINARY "' --fields=F1 big; echo $? > done"));
  ASSERT_TRUE(drained());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  send(header + 300 * record, header + 600 * record);
  ASSERT_TRUE(tmux::WaitForText(pane, " of 2000 records (")) << tmux::CaptureText(pane);
  ASSERT_TRUE(drained());
  int pid = tmux::ProgramPid(pane);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(WaitForFileText(dir + "/done", "\n"));
  EXPECT_EQ(Slurp(dir + "/done"), "143\n");
  EXPECT_EQ(tmux::CaptureText(pane).find("records ("), std::string::npos) << tmux::CaptureText(pane);
  close(fifo);
  dbf::RemoveTree(dir);
}

}  // namespace
