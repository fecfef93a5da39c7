// Tables read from a FIFO by the real program: read to their end however the
// bytes arrive, --check included, and a FIFO with no writer yet is waited
// for, a wait that Ctrl+C and signals end.
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

dbf::Table People(int records) {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 10, 0}, {"CITY", 'C', 12, 0}};
  for (int i = 0; i < records; ++i) t.records.push_back({{"Name" + std::to_string(i), "City" + std::to_string(i)}});
  return t;
}

class TableStreams : public tmux::EndToEndTest {
 protected:
  TableStreams() : EndToEndTest("e2e-streams") {}
  void TearDown() override {
    for (pid_t pid : writers_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EndToEndTest::TearDown();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // A child that, after `delayMs`, opens the FIFO for writing (waiting for
  // the reader) and writes `bytes` in pieces of `piece` bytes, `pauseMs`
  // apart, then closes it.
  void Feed(const std::string& fifo, const std::vector<uint8_t>& bytes, size_t piece, int pauseMs, int delayMs = 0) {
    pid_t pid = fork();
    if (pid == 0) {
      usleep(useconds_t(delayMs) * 1000);
      int fd = open(fifo.c_str(), O_WRONLY);
      if (fd < 0) _exit(1);
      for (size_t at = 0; at < bytes.size(); at += piece) {
        size_t n = std::min(piece, bytes.size() - at);
        if (write(fd, bytes.data() + at, n) != ssize_t(n)) _exit(2);
        usleep(useconds_t(pauseMs) * 1000);
      }
      close(fd);
      _exit(0);
    }
    writers_.push_back(pid);
  }
  // The writer's exit status (waiting at most 10 s), -1 while it still runs.
  int WriterStatus() {
    pid_t pid = writers_.back();
    for (int i = 0; i < 400; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        writers_.pop_back();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(25000);
    }
    return -1;
  }
  tmux::PlainRun RunIn(const std::string& args) {
    return tmux::RunPlain(
        {"sh", "-c", "cd " + tmux::Quote(dir_) + " && exec " + tmux::Quote(KARVELO_BINARY) + " " + args});
  }
  // What the same run gives for the table as a plain file.
  tmux::PlainRun FromPlainFile(const dbf::Table& t, const std::string& options) {
    dbf::WriteTable(Path("plain.dbf"), t);
    tmux::PlainRun r = RunIn(options + " plain.dbf");
    unlink(Path("plain.dbf").c_str());
    return r;
  }

  std::vector<pid_t> writers_;
};

// A small table (the whole of it in one read), one sent a few bytes at a
// time, and one larger than a pipe holds: converted and checked exactly as
// the same table in a plain file is. The writer is there first or comes
// only after the program has opened the FIFO.
TEST_F(TableStreams, FifoTableIsReadToItsEndHoweverTheBytesArrive) {
  const struct {
    const char* what;
    int records;
    size_t piece;
    int pauseMs, delayMs;
  } cases[] = {
      {"small, at once", 3, 1 << 20, 0, 0},
      {"small, writer late", 3, 1 << 20, 0, 500},
      {"seven bytes at a time", 20, 7, 2, 0},
      {"larger than a pipe", 5000, 4096, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const dbf::Table t = People(c.records);
    for (const char* options : {"--fields=CITY,NAME --output=-", "--check"}) {
      SCOPED_TRACE(options);
      tmux::PlainRun expected = FromPlainFile(t, options);
      ASSERT_EQ(expected.status, 0) << expected.err;
      unlink(Path("pipe.dbf").c_str());
      ASSERT_EQ(mkfifo(Path("pipe.dbf").c_str(), 0644), 0);
      Feed(Path("pipe.dbf"), dbf::Build(t), c.piece, c.pauseMs, c.delayMs);
      tmux::PlainRun r = RunIn(std::string(options) + " pipe.dbf");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      std::string out = r.out;
      if (std::string(options) == "--check") {  // the report names its table
        ASSERT_NE(out.find('\n'), std::string::npos);
        out = out.substr(out.find('\n'));
        expected.out = expected.out.substr(expected.out.find('\n'));
      }
      const auto differ = std::mismatch(out.begin(), out.end(), expected.out.begin(), expected.out.end()).first;
      EXPECT_TRUE(out == expected.out) << out.size() << " bytes, not " << expected.out.size() << "; from byte "
                                       << differ - out.begin() << ": " << out.substr(0, 300);
      EXPECT_EQ(WriterStatus(), 0) << "the writer was not read to its end";
    }
  }
}

// Nobody ever writes: the run waits, and SIGTERM or Ctrl+C (SIGINT in batch
// use, the key in the terminal) ends the wait as they end any other.
TEST_F(TableStreams, WaitForAWriterGivesWayToSignalsAndCtrlC) {
  ASSERT_EQ(mkfifo(Path("pipe.dbf").c_str(), 0644), 0);
  for (const char* options : {"--fields=NAME", "--check"}) {
    for (int sig : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(options) + " " + strsignal(sig));
      int pid = tmux::StartChild({KARVELO_BINARY, options, "pipe.dbf"}, dir_);
      usleep(700000);  // long enough to be waiting, and to have not given up
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended without a writer";
      ASSERT_EQ(kill(pid, sig), 0);
      EXPECT_EQ(tmux::WaitForChild(pid, 10000), sig == SIGINT ? 255 : 128 + sig)
          << "(nullopt: still waiting 10 s after the signal)";
    }
  }
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "pipe.dbf"));
  ASSERT_TRUE(tmux::WaitForText(pane, "KARVELO")) << tmux::CaptureText(pane);
  usleep(500000);
  ASSERT_FALSE(tmux::WaitForExit(pane, 100).has_value()) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"C-c"});
  EXPECT_EQ(tmux::WaitForExit(pane), 255) << tmux::CaptureText(pane);
}

}  // namespace
