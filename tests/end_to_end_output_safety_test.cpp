// What the real program does to the user's files when it writes DEFAULT.REC
// (or the batch output): a name that is not a plain file of its own, a name
// that changes while the field list is up, a write that fails, a run cut
// short. Whatever happens, the table, an old DEFAULT.REC and every other
// entry of the folder stay exactly as they were, the run ends with the
// two-line report of the failure, and a finished file is whole on disk
// before the program asks anything more.
#include "platform/files.h"
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using Entries = std::map<std::string, tmux::Identity>;

constexpr char kFieldList[] = "CITY       Character";  // the last row of the customer field list
constexpr char kWarning[] = "<R>ename, <O>verlay, <E>xit";
constexpr char kViewerQuestion[] = "Do you wish to view the DEFAULT.REC file just created Y/N ?";
constexpr char kNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

void SleepMs(int ms) {
  timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Put(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  chmod(path.c_str(), mode);
}

// Customers with a name and a city: choosing NAME or CITY writes different files.
dbf::Table Customers(int records) {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 20, 0}, {"CITY", 'C', 12, 0}};
  for (int r = 1; r <= records; ++r)
    t.records.push_back({{"Customer " + std::to_string(r), "City" + std::to_string(r % 97)}});
  return t;
}

void MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "bind " << path;
  close(fd);  // the socket stays in the folder
}

// The process is a running (not yet reaped) instance of the program.
bool IsKarvelo(int pid) {
  std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && stat.find("(karvelo)") != std::string::npos && close + 2 < stat.size() &&
         stat[close + 2] != 'Z';
}

bool ProcessGone(int pid, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    if (!IsKarvelo(pid)) return true;
    SleepMs(50);
  }
  return false;
}

// Both strings the same, without printing megabytes when they are not.
::testing::AssertionResult SameText(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes where " << want.size()
                                       << " were expected, first difference at byte " << at;
}

// The interactive report of a failed output: "Runtime error N at
// WriteMergeFile." and, on the row after it, "<name>: <reason>".
::testing::AssertionResult ShowsReport(const std::string& pane, int code, const std::string& second) {
  std::string first = "Runtime error " + std::to_string(code) + " at WriteMergeFile.";
  size_t at = pane.find(first);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "no \"" << first << "\" on\n" << pane;
  size_t end = pane.find('\n', at);
  size_t next = pane.find('\n', end + 1);
  std::string row = pane.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
  if (row.find(second) == std::string::npos)
    return ::testing::AssertionFailure() << "the row after \"" << first << "\" is \"" << row << "\", not \""
                                         << second << "\"\n"
                                         << pane;
  return ::testing::AssertionSuccess();
}

std::string BatchReport(int code, const std::string& name, const std::string& reason,
                        const std::string& where = "WriteMergeFile") {
  return "Runtime error " + std::to_string(code) + " at " + where + ".\n" + name + ": " + reason + "\n";
}

// How a WARNING box about an existing DEFAULT.REC is to be met on the way to
// the field list.
enum class Box { kNone, kOverlay, kRename, kOverlayIfAsked };

class OutputSafety : public tmux::EndToEndTest {
 protected:
  OutputSafety() : EndToEndTest("e2e-safety") {}

  void TearDown() override {
    for (int pid : pids_)
      if (IsKarvelo(pid)) kill(pid, SIGKILL);
    for (int pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    for (int pid : pids_) ProcessGone(pid, 10000);
    for (int fd : fifos_) close(fd);
    for (const std::string& d : controls_) dbf::RemoveTree(d);
    EndToEndTest::TearDown();
  }

  // One interactive run in its own pane. The pane's shell keeps the exit
  // status, the standard error and the terminal settings before and after in
  // a control folder of its own, so the user's folder holds only the user's
  // files.
  struct Session {
    tmux::Pane pane;
    std::string ctl;
    int pid = 0;
  };

  std::string NewControlFolder() {
    controls_.push_back(dbf::ScratchDir("e2e-safety-ctl"));
    return controls_.back();
  }

  // Starts `karvelo customer` in `folder` (the test's folder when empty);
  // `before` runs in the pane's shell first, `wrapper` is put before the program.
  ::testing::AssertionResult Start(Session& s, const std::string& before = "", const std::string& wrapper = "",
                                   std::string folder = "") {
    if (folder.empty()) folder = dir_;
    s.ctl = NewControlFolder();
    std::string c = tmux::Quote(s.ctl);
    std::string cmd = "ulimit -c 0; " + before + "cd " + tmux::Quote(folder) + " || exit; stty -g > " + c +
                      "/stty.before; " + wrapper + tmux::Quote(KARVELO_BINARY) + " customer 2> " + c +
                      "/stderr.txt; s=$?; stty -g > " + c + "/stty.after; echo \"exit=$s\" > " + c + "/exitcode";
    if (!tmux::Start(s.pane, s.ctl, cmd)) return ::testing::AssertionFailure() << "tmux did not start";
    // A run refused at once may be over before it is seen.
    for (int waited = 0; s.pid <= 0 && waited < 20000; waited += 50) {
      s.pid = tmux::ProgramPid(s.pane, 0);
      if (s.pid <= 0 && tmux::WaitForExit(s.pane, 50)) return ::testing::AssertionSuccess();
    }
    if (s.pid <= 0) return ::testing::AssertionFailure() << "no program\n" << tmux::CaptureText(s.pane);
    pids_.push_back(s.pid);
    return ::testing::AssertionSuccess();
  }

  // Waits for the field list, meeting a WARNING box on the way as `box` says
  // (rename: to `renameTo`). A box where none belongs, or none where one
  // does, is a failure of its own; an unexpected box is answered Overlay so
  // that the run still shows what it does next.
  ::testing::AssertionResult ToFieldList(Session& s, Box box, const std::string& renameTo = "") {
    bool answered = false;
    for (int waited = 0; waited < 30000; waited += 50) {
      std::string text = tmux::CaptureText(s.pane);
      if (!answered && text.find(kWarning) != std::string::npos) {
        answered = true;
        if (box == Box::kNone) ADD_FAILURE() << "a WARNING box\n" << text;
        if (box == Box::kRename) {
          tmux::SendText(s.pane, "r");
          if (!tmux::WaitForText(s.pane, "New filename for DEFAULT.REC"))
            return ::testing::AssertionFailure() << "no rename entry\n" << tmux::CaptureText(s.pane);
          tmux::SendText(s.pane, renameTo);
          tmux::SendKeys(s.pane, {"Enter"});
        } else {
          tmux::SendText(s.pane, "o");
        }
      } else if (text.find(kFieldList) != std::string::npos && text.find(kWarning) == std::string::npos) {
        if (!answered && (box == Box::kOverlay || box == Box::kRename))
          ADD_FAILURE() << "no WARNING box before the field list\n" << text;
        return ::testing::AssertionSuccess();
      }
      SleepMs(50);
    }
    return ::testing::AssertionFailure() << "no field list\n" << tmux::CaptureText(s.pane);
  }

  // Waits for the end of the run. A viewer question on the way is answered
  // N: only a run that wrongly got that far asks it.
  std::optional<int> Finish(Session& s, int timeoutMs = 30000) {
    bool answered = false;
    for (int waited = 0; waited < timeoutMs; waited += 250) {
      if (std::optional<int> code = tmux::WaitForExit(s.pane, 200)) return code;
      if (!answered && tmux::CaptureText(s.pane).find(kViewerQuestion) != std::string::npos) {
        tmux::SendText(s.pane, "n");
        answered = true;
      }
    }
    return std::nullopt;
  }

  // A folder of its own for case `n`, holding customer.dbf; "" when it
  // cannot be made.
  std::string CaseFolder(int n) {
    std::string folder = dir_ + "/" + std::to_string(n);
    if (mkdir(folder.c_str(), 0755) != 0) return "";
    dbf::WriteTable(folder + "/customer.dbf", Customers(30));
    return folder;
  }

  // From the field list: Space, Enter, and the run must refuse to write
  // with 5 and `report` as the reason line, `folder` left as `before`.
  void ExpectRefusal(Session& s, const std::string& report, const std::string& folder,
                     const Entries& before) {
    tmux::SendKeys(s.pane, {"Space"});
    tmux::SendKeys(s.pane, {"Enter"});
    EXPECT_EQ(Finish(s), 5) << tmux::CaptureText(s.pane);
    EXPECT_TRUE(ShowsReport(tmux::CaptureText(s.pane), 5, report));
    Stop(s);
    EXPECT_EQ(tmux::Snapshot(folder), before);
  }

  // Ends a run that is still there (one that should have ended may still
  // wait) before the next case touches its files.
  void Stop(const Session& s) {
    if (s.pid > 0 && IsKarvelo(s.pid)) kill(s.pid, SIGKILL);
    if (s.pid > 0) ProcessGone(s.pid, 10000);
  }

  // The batch program in `folder` (the test's folder when empty); `args` may
  // carry redirections, `before` runs in the same shell first.
  tmux::PlainRun Batch(const std::string& args, const std::string& before = "", std::string folder = "") {
    if (folder.empty()) folder = dir_;
    return tmux::RunPlain(
        {"sh", "-c", "ulimit -c 0; " + before + "cd " + tmux::Quote(folder) + " && exec " + args});
  }
  static std::string Program() { return tmux::Quote(KARVELO_BINARY) + " "; }

  // What the batch path writes for `fields` of table `t`, made in a folder of its own.
  std::string Expected(const dbf::Table& t, const std::string& fields) {
    std::string d = NewControlFolder();
    dbf::WriteTable(d + "/t.dbf", t);
    tmux::PlainRun r = Batch(Program() + "--fields=" + fields + " t", "", d);
    EXPECT_EQ(r.status, 0) << r.err;
    return Slurp(d + "/DEFAULT.REC");
  }

  // Records a stalled table sends: more than the 4,129 bytes of the longest
  // possible header, which opening the table reads first.
  static constexpr int kSentRecords = 200;

  // `path` as a FIFO table: the header and the first `sent` records of `t`
  // wait in it, the rest never comes while the test holds it open (until
  // TearDown at the latest). The descriptor is returned.
  int StalledTable(const std::string& path, const dbf::Table& t, int sent) {
    unlink(path.c_str());
    if (mkfifo(path.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << path;
    // Read and write, so opening does not wait for the program; close on
    // exec, so no tmux process keeps the writing end.
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    std::vector<uint8_t> bytes = dbf::Build(t);
    size_t n = dbf::HeaderLength(t) + size_t(sent) * dbf::RecordLength(t);
    if (write(fd, bytes.data(), n) != ssize_t(n)) ADD_FAILURE() << "short write to the FIFO";
    fifos_.push_back(fd);
    return fd;
  }

  // Waits until the program has taken everything sent and waits for more
  // from the FIFO (in a read, or polling it): it is stuck inside the
  // conversion.
  static bool StuckReading(int pid, int fifo) {
    for (int waited = 0; waited < 30000; waited += 50) {
      int unread = -1;
      std::string wchan = Slurp("/proc/" + std::to_string(pid) + "/wchan");
      bool waiting = wchan.find("pipe_read") != std::string::npos || wchan.find("poll") != std::string::npos;
      if (ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0 && waiting) return true;
      SleepMs(50);
    }
    return false;
  }

  // Starts the batch program in the background in `folder`, outputs to a control folder.
  int SpawnBatch(const std::vector<std::string>& args, const std::string& folder) {
    std::string out = NewControlFolder() + "/out";
    std::vector<std::string> all = {KARVELO_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (chdir(folder.c_str()) != 0 || in < 0 || o < 0) _exit(127);
      dup2(in, 0);
      dup2(o, 1);
      dup2(o, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    children_.push_back(pid);
    return pid;
  }

  std::vector<int> pids_, children_, fifos_;
  std::vector<std::string> controls_;
};

// The file is whole when the viewer question comes up, and an end there
// (Ctrl+C, SIGTERM, the terminal closed) leaves it so. The large table's
// output is more than one write buffer's worth.
TEST_F(OutputSafety, FileIsCompleteBeforeTheViewerQuestionAndStaysSoWhenTheRunEndsThere) {
  const struct {
    const char* what;
    int records;
  } sizes[] = {{"small", 30}, {"over one buffer", 20000}};
  const struct {
    const char* what;
    int sig;          // sent from outside, or 0
    bool ctrlC;       // typed
    int shellStatus;  // -1: the terminal is closed, no status
  } ends[] = {{"Ctrl+C", 0, true, 255}, {"SIGTERM", SIGTERM, false, 143}, {"closed terminal", 0, false, -1}};
  for (const auto& size : sizes) {
    dbf::Table table = Customers(size.records);
    dbf::WriteTable(dir_ + "/customer.dbf", table);
    std::string expected = Expected(table, "NAME");
    ASSERT_GT(expected.size(), size.records > 1000 ? plat::files_detail::kTextBlock : size_t{100});
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(size.what) + " table, " + end.what);
      Session s;
      ASSERT_TRUE(Start(s));
      ASSERT_TRUE(ToFieldList(s, Box::kNone));
      tmux::SendKeys(s.pane, {"Space"});
      tmux::SendKeys(s.pane, {"Enter"});
      ASSERT_TRUE(tmux::WaitForText(s.pane, kViewerQuestion)) << tmux::CaptureText(s.pane);
      EXPECT_TRUE(SameText(File("DEFAULT.REC"), expected)) << "when the question is asked";
      if (end.ctrlC) tmux::SendKeys(s.pane, {"C-c"});
      if (end.sig) kill(s.pid, end.sig);
      if (end.shellStatus < 0) {
        tmux::KillPane(s.pane);
        EXPECT_TRUE(ProcessGone(s.pid, 20000));
      } else {
        EXPECT_EQ(tmux::WaitForExit(s.pane), end.shellStatus) << tmux::CaptureText(s.pane);
      }
      EXPECT_TRUE(SameText(File("DEFAULT.REC"), expected)) << "after the end";
      Stop(s);
      std::remove((dir_ + "/DEFAULT.REC").c_str());
    }
  }
}

// The table is a FIFO whose writer stalls after a few records, so the run
// is stuck inside the conversion, over an old DEFAULT.REC chosen to be
// overlaid. Ctrl+C and signals end it promptly, the terminal restored, and
// the old file and the folder are as they were.
TEST_F(OutputSafety, EndInsideAStalledConversionLeavesTheOldFileAndRestoresTheTerminal) {
  const struct {
    const char* what;
    int sig;  // 0: Ctrl+C typed
    int shellStatus;
  } cases[] = {{"Ctrl+C", 0, 255}, {"SIGTERM", SIGTERM, 143}, {"SIGHUP", SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(dir_ + "/DEFAULT.REC", "@TEMPLATE{\r\n<OLD>}\r\n\r\n@DATA\r\n\r\nold data\r\n\r\n");
    int fifo = StalledTable(dir_ + "/customer.dbf", Customers(1000), kSentRecords);
    Entries before = tmux::Snapshot(dir_);
    Session s;
    ASSERT_TRUE(Start(s));
    ASSERT_TRUE(ToFieldList(s, Box::kOverlay));
    tmux::SendKeys(s.pane, {"Space"});
    tmux::SendKeys(s.pane, {"Enter"});
    ASSERT_TRUE(tmux::WaitForText(s.pane, "JOB PROGRESS")) << tmux::CaptureText(s.pane);
    ASSERT_TRUE(StuckReading(s.pid, fifo));
    if (c.sig == 0) {
      tmux::SendKeys(s.pane, {"C-c"});
    } else {
      kill(s.pid, c.sig);
    }
    // A wait limit: the run must not go on waiting for the table.
    EXPECT_EQ(tmux::WaitForExit(s.pane, 5000), c.shellStatus) << tmux::CaptureText(s.pane);
    EXPECT_TRUE(tmux::SttySame(s.ctl));
    EXPECT_EQ(tmux::Snapshot(dir_), before);
    Stop(s);
  }
}

// Names the program must not write through, found at start: the table
// itself under another name, a dangling link, files of other kinds. The run
// ends with error 5 and the reason as soon as Overlay is chosen (or, where
// no question is asked, at once), before the field list, and nothing in the
// folder changes.
TEST_F(OutputSafety, InteractiveRefusesANameThatIsNotAPlainFileOfItsOwn) {
  const struct {
    const char* what;
    std::function<void(const std::string& rec)> plant;
    Box box;
    std::string reason;
  } cases[] = {
      {"symlink to the table", [](const std::string& rec) { symlink("customer.dbf", rec.c_str()); }, Box::kOverlay,
       "is the table being converted"},
      {"hard link to the table",
       [](const std::string& rec) { link((rec.substr(0, rec.rfind('/')) + "/customer.dbf").c_str(), rec.c_str()); },
       Box::kOverlay, "is the table being converted"},
      {"symlink to the table's full path through a subfolder",
       [](const std::string& rec) {
         std::string folder = rec.substr(0, rec.rfind('/'));
         mkdir((folder + "/sub").c_str(), 0755);
         symlink((folder + "/sub/../customer.dbf").c_str(), rec.c_str());
       },
       Box::kOverlay, "is the table being converted"},
      {"dangling symlink", [](const std::string& rec) { symlink("NOWHERE.TXT", rec.c_str()); },
       Box::kOverlayIfAsked, "is a link to a missing file; not followed"},
      {"FIFO without a reader", [](const std::string& rec) { mkfifo(rec.c_str(), 0644); }, Box::kOverlay,
       "is a FIFO, not a regular file"},
      {"directory", [](const std::string& rec) { mkdir(rec.c_str(), 0755); }, Box::kOverlayIfAsked,
       "is a directory, not a regular file"},
      {"socket", [](const std::string& rec) { MakeSocket(rec); }, Box::kOverlayIfAsked,
       "is a socket, not a regular file"},
      {"symlink to /dev/null", [](const std::string& rec) { symlink("/dev/null", rec.c_str()); },
       Box::kOverlayIfAsked, "is a device, not a regular file"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = CaseFolder(++n);
    ASSERT_FALSE(folder.empty());
    c.plant(folder + "/DEFAULT.REC");
    Entries before = tmux::Snapshot(folder);
    Session s;
    ASSERT_TRUE(Start(s, "", "", folder));
    bool answered = false;
    std::optional<int> code;
    for (int waited = 0; !code && waited < 30000; waited += 50) {
      if (!answered && tmux::CaptureText(s.pane).find(kWarning) != std::string::npos) {
        tmux::SendText(s.pane, "o");
        answered = true;
      }
      code = tmux::WaitForExit(s.pane, 50);
    }
    std::string screen = tmux::CaptureText(s.pane);
    EXPECT_EQ(code, 5) << screen;
    if (c.box == Box::kOverlay) {
      EXPECT_TRUE(answered) << "no WARNING box\n" << screen;
    }
    EXPECT_EQ(screen.find(kFieldList), std::string::npos) << "the field list came first\n" << screen;
    EXPECT_TRUE(ShowsReport(screen, 5, "DEFAULT.REC: " + c.reason));
    Stop(s);
    EXPECT_EQ(tmux::Snapshot(folder), before);
  }
}

// Something takes the name while the field list is up: it is someone
// else's now and is left alone, and so is the renamed old file.
TEST_F(OutputSafety, InteractiveLeavesWhatTookTheNameDuringTheRun) {
  const struct {
    const char* what;
    std::function<void(const std::string& folder)> atStart, whileListed;
    Box box;
    std::string reason;
  } cases[] = {
      {"a link planted where nothing was",
       [](const std::string& f) { Put(f + "/PRECIOUS.TXT", "precious\n"); },
       [](const std::string& f) { symlink("PRECIOUS.TXT", (f + "/DEFAULT.REC").c_str()); }, Box::kNone,
       "appeared during the run; left as it is"},
      {"a file written where the old one was renamed away",
       [](const std::string& f) { Put(f + "/DEFAULT.REC", "old merge data\r\n"); },
       [](const std::string& f) { Put(f + "/DEFAULT.REC", "someone else's data\r\n"); }, Box::kRename,
       "appeared during the run; left as it is"},
      {"another file moved over the one chosen for overlay",
       [](const std::string& f) { Put(f + "/DEFAULT.REC", "old merge data\r\n"); },
       [](const std::string& f) {
         Put(f + "/NEW.TMP", "newer data from elsewhere\r\n");
         rename((f + "/NEW.TMP").c_str(), (f + "/DEFAULT.REC").c_str());
       },
       Box::kOverlay, "changed during the run; left as it is"},
      {"the link chosen for overlay turned to another file",
       [](const std::string& f) {
         Put(f + "/A.TXT", "file a\n");
         Put(f + "/B.TXT", "file b\n");
         symlink("A.TXT", (f + "/DEFAULT.REC").c_str());
       },
       [](const std::string& f) {
         symlink("B.TXT", (f + "/LINK.TMP").c_str());
         rename((f + "/LINK.TMP").c_str(), (f + "/DEFAULT.REC").c_str());
       },
       Box::kOverlay, "changed during the run; left as it is"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = CaseFolder(++n);
    ASSERT_FALSE(folder.empty());
    c.atStart(folder);
    Session s;
    ASSERT_TRUE(Start(s, "", "", folder));
    ASSERT_TRUE(ToFieldList(s, c.box, "OLD.REC"));
    if (c.box == Box::kRename) {
      ASSERT_EQ(Slurp(folder + "/OLD.REC"), "old merge data\r\n");
    }
    c.whileListed(folder);
    Entries before = tmux::Snapshot(folder);
    ExpectRefusal(s, "DEFAULT.REC: " + c.reason, folder, before);
  }
}

// DEFAULT.REC and default.rec are two files here: Rename gives DEFAULT.REC
// its new name, and the new DEFAULT.REC is written beside default.rec, which
// stays exactly as it was.
TEST_F(OutputSafety, RenameWritesTheNewFileBesideAnotherCaseOfItsName) {
  dbf::WriteTable(dir_ + "/customer.dbf", Customers(30));
  Put(dir_ + "/DEFAULT.REC", "old merge data\r\n");
  Put(dir_ + "/default.rec", "another file\r\n");
  const tmux::Identity other = tmux::Identify(dir_ + "/default.rec");
  Session s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(ToFieldList(s, Box::kRename, "OLD.REC"));
  tmux::SendKeys(s.pane, {"Space"});  // NAME
  tmux::SendKeys(s.pane, {"Enter"});
  EXPECT_EQ(Finish(s), 0) << tmux::CaptureText(s.pane);
  Stop(s);
  EXPECT_EQ(Slurp(dir_ + "/OLD.REC"), "old merge data\r\n");
  EXPECT_EQ(tmux::Identify(dir_ + "/default.rec"), other);
  EXPECT_TRUE(SameText(Slurp(dir_ + "/DEFAULT.REC"), Expected(Customers(30), "NAME")));
}

// Overlay of a DEFAULT.REC that is a link to another plain file writes the
// new data into that file: the link stays the same link and the file keeps
// its permission bits, as does a plain DEFAULT.REC. The data is complete
// when the viewer question comes up.
TEST_F(OutputSafety, OverlayWritesThroughALinkAndKeepsTheLinkAndThePermissions) {
  const struct {
    const char* what;
    std::string link;    // what DEFAULT.REC points at; empty: a plain file
    std::string target;  // relative to the case's root folder
    mode_t mode;
  } cases[] = {
      {"link into a subfolder", "sub/MERGE.REC", "work/sub/MERGE.REC", 0640},
      {"link out of the folder", "../wp/MERGE.REC", "wp/MERGE.REC", 0640},
      {"plain file", "", "work/DEFAULT.REC", 0600},
  };
  dbf::Table table = Customers(30);
  std::string expected = Expected(table, "NAME");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string root = dir_ + "/" + std::to_string(++n);
    for (const char* sub : {"", "/work", "/work/sub", "/wp"}) ASSERT_EQ(mkdir((root + sub).c_str(), 0755), 0);
    dbf::WriteTable(root + "/work/customer.dbf", table);
    Put(root + "/" + c.target, "old merge data\r\n", c.mode);
    if (!c.link.empty()) {
      ASSERT_EQ(symlink(c.link.c_str(), (root + "/work/DEFAULT.REC").c_str()), 0);
    }
    Entries before = tmux::Snapshot(root);
    Session s;
    ASSERT_TRUE(Start(s, "", "", root + "/work"));
    ASSERT_TRUE(ToFieldList(s, Box::kOverlay));
    tmux::SendKeys(s.pane, {"Space"});
    tmux::SendKeys(s.pane, {"Enter"});
    ASSERT_TRUE(tmux::WaitForText(s.pane, kViewerQuestion)) << tmux::CaptureText(s.pane);
    EXPECT_TRUE(SameText(Slurp(root + "/" + c.target), expected)) << "when the question is asked";
    tmux::SendText(s.pane, "n");
    EXPECT_EQ(tmux::WaitForExit(s.pane), 0) << tmux::CaptureText(s.pane);
    Stop(s);
    Entries after = tmux::Snapshot(root);
    std::vector<std::string> namesBefore, namesAfter;
    for (const auto& e : before) namesBefore.push_back(e.first);
    for (const auto& e : after) namesAfter.push_back(e.first);
    EXPECT_EQ(namesAfter, namesBefore);
    EXPECT_EQ(after["work/customer.dbf"], before["work/customer.dbf"]);
    if (!c.link.empty()) {
      EXPECT_EQ(after["work/DEFAULT.REC"].kind, "link");
      EXPECT_EQ(after["work/DEFAULT.REC"].target, c.link);
    }
    EXPECT_EQ(after[c.target].kind, "file");
    EXPECT_EQ(after[c.target].mode, unsigned(c.mode));
    EXPECT_TRUE(SameText(Slurp(root + "/" + c.target), expected));
  }
}

// Two runs started in one folder with no DEFAULT.REC: the first one to
// finish writes it, the second finds it there and leaves it.
TEST_F(OutputSafety, SecondOfTwoRunsLeavesTheFirstRunsFile) {
  dbf::Table table = Customers(30);
  dbf::WriteTable(dir_ + "/customer.dbf", table);
  std::string first = Expected(table, "NAME");
  Session a, b;
  ASSERT_TRUE(Start(a));
  ASSERT_TRUE(Start(b));
  ASSERT_TRUE(ToFieldList(a, Box::kNone));
  ASSERT_TRUE(ToFieldList(b, Box::kNone));
  tmux::SendKeys(a.pane, {"Space"});
  tmux::SendKeys(a.pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(a.pane, kViewerQuestion)) << tmux::CaptureText(a.pane);
  tmux::SendText(a.pane, "n");
  ASSERT_EQ(tmux::WaitForExit(a.pane), 0) << tmux::CaptureText(a.pane);
  ASSERT_TRUE(SameText(File("DEFAULT.REC"), first));
  Entries afterFirst = tmux::Snapshot(dir_);
  // The second run takes the other field, so its data would differ.
  tmux::SendKeys(b.pane, {"Down"});
  tmux::SendKeys(b.pane, {"Space"});
  tmux::SendKeys(b.pane, {"Enter"});
  EXPECT_EQ(Finish(b), 5) << tmux::CaptureText(b.pane);
  EXPECT_TRUE(ShowsReport(tmux::CaptureText(b.pane), 5, "DEFAULT.REC: appeared during the run; left as it is"));
  EXPECT_TRUE(SameText(File("DEFAULT.REC"), first));
  EXPECT_EQ(tmux::Snapshot(dir_), afterFirst);
}

// A folder where DEFAULT.REC cannot be created: the system's reason. Root
// may write anywhere, so as root the program runs as nobody.
TEST_F(OutputSafety, FolderThatCannotTakeTheFileGivesPermissionDenied) {
  std::string wrapper;
  if (geteuid() == 0) {
    if (tmux::RunPlain({"setpriv", "--version"}).status != 0) GTEST_SKIP() << "running as root without setpriv";
    // nobody must reach the folder: every component searchable by others.
    for (size_t slash = dir_.find('/', 1);; slash = dir_.find('/', slash + 1)) {
      struct stat st {};
      std::string part = dir_.substr(0, slash);
      if (stat(part.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
        GTEST_SKIP() << part << " is not searchable by others";
      if (slash == std::string::npos) break;
    }
    wrapper = kNobody;
  }
  dbf::WriteTable(dir_ + "/customer.dbf", Customers(30));
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  Entries before = tmux::Snapshot(dir_);
  Session s;
  ASSERT_TRUE(Start(s, "", wrapper));
  ASSERT_TRUE(ToFieldList(s, Box::kNone));
  ExpectRefusal(s, "DEFAULT.REC: Permission denied", dir_, before);
  chmod(dir_.c_str(), 0755);
}

// A file size limit below the output: error 101 with the system's reason,
// the terminal restored, no DEFAULT.REC or the old one as it was.
TEST_F(OutputSafety, FileSizeLimitEndsTheInteractiveRunWithError101) {
  dbf::WriteTable(dir_ + "/customer.dbf", Customers(50000));
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old file" : "no old file");
    if (old) Put(dir_ + "/DEFAULT.REC", "old merge data\r\n");
    Entries before = tmux::Snapshot(dir_);
    Session s;
    ASSERT_TRUE(Start(s, "ulimit -f 200; "));
    ASSERT_TRUE(ToFieldList(s, old ? Box::kOverlay : Box::kNone));
    tmux::SendKeys(s.pane, {"Space"});
    tmux::SendKeys(s.pane, {"Enter"});
    EXPECT_EQ(Finish(s), 101) << tmux::CaptureText(s.pane);
    EXPECT_TRUE(ShowsReport(tmux::CaptureText(s.pane), 101, "DEFAULT.REC: File too large"));
    EXPECT_TRUE(tmux::SttySame(s.ctl));
    Stop(s);
    EXPECT_EQ(tmux::Snapshot(dir_), before);
  }
}

// Signals whose default would end the program on the spot: it ends by the
// same signal, but only after giving the terminal back.
TEST_F(OutputSafety, OtherSignalsAtTheFieldListRestoreTheTerminal) {
  dbf::WriteTable(dir_ + "/customer.dbf", Customers(30));
  const struct {
    const char* what;
    int sig;
  } cases[] = {{"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
               {"SIGPIPE", SIGPIPE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    ASSERT_TRUE(Start(s));
    ASSERT_TRUE(ToFieldList(s, Box::kNone));
    ASSERT_EQ(kill(s.pid, c.sig), 0);
    EXPECT_EQ(tmux::WaitForExit(s.pane), 128 + c.sig) << tmux::CaptureText(s.pane);
    EXPECT_TRUE(tmux::SttySame(s.ctl));
    Stop(s);
  }
}

// --force never writes through or over a name that is not a plain file of
// its own; the output name in the report is the one given.
TEST_F(OutputSafety, BatchForceRefusesANameThatIsNotAPlainFileOfItsOwn) {
  dbf::WriteTable(dir_ + "/customer.dbf", Customers(30));
  symlink("customer.dbf", (dir_ + "/LINK.REC").c_str());
  symlink("NOWHERE.TXT", (dir_ + "/DANGLING.REC").c_str());
  mkfifo((dir_ + "/FIFO.REC").c_str(), 0644);
  mkdir((dir_ + "/DIR.REC").c_str(), 0755);
  MakeSocket(dir_ + "/SOCK.REC");
  struct Case {
    std::string output, reason;
  };
  std::vector<Case> cases = {
      {"CUSTOMER.DBF", "is the table being converted"},
      {"customer.dbf", "is the table being converted"},
      {dir_ + "/customer.dbf", "is the table being converted"},
      {"LINK.REC", "is the table being converted"},
      {"DANGLING.REC", "is a link to a missing file; not followed"},
      {"FIFO.REC", "is a FIFO, not a regular file"},
      {"DIR.REC", "is a directory, not a regular file"},
      {"SOCK.REC", "is a socket, not a regular file"},
  };
  // A device of the folder's own (the null device's numbers), which root may make.
  if (mknod((dir_ + "/NULL.DEV").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back({"NULL.DEV", "is a device, not a regular file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    dbf::WriteTable(dir_ + "/customer.dbf", Customers(30));  // again, should a case before have lost it
    Entries before = tmux::Snapshot(dir_);
    tmux::PlainRun r = Batch(Program() + "--fields=NAME --output=" + tmux::Quote(c.output) + " --force customer");
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.err, BatchReport(5, c.output, c.reason));
    EXPECT_EQ(tmux::Snapshot(dir_), before);
  }
}

// /dev/null as the output is refused too. Run as nobody when root: a run
// that wrongly renamed over it would otherwise replace the system's device.
TEST_F(OutputSafety, BatchForceRefusesTheNullDevice) {
  if (geteuid() == 0 && tmux::RunPlain({"setpriv", "--version"}).status != 0)
    GTEST_SKIP() << "running as root without setpriv";
  std::string wrapper = geteuid() == 0 ? kNobody : "";
  dbf::WriteTable(dir_ + "/customer.dbf", Customers(30));
  Entries before = tmux::Snapshot(dir_);
  tmux::Identity null = tmux::Identify("/dev/null");
  ASSERT_EQ(null.kind, "chardev");
  tmux::PlainRun r = Batch(wrapper + Program() + "--fields=NAME --force --output=/dev/null customer");
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_EQ(r.err, BatchReport(5, "/dev/null", "is a device, not a regular file"));
  EXPECT_EQ(tmux::Identify("/dev/null"), null);
  EXPECT_EQ(tmux::Snapshot(dir_), before);
}

// --output=- is standard output: the same bytes as the file, no file made.
TEST_F(OutputSafety, BatchOutputDashWritesStandardOutput) {
  dbf::Table table = Customers(30);
  dbf::WriteTable(dir_ + "/customer.dbf", table);
  std::string expected = Expected(table, "CITY,NAME");
  Entries before = tmux::Snapshot(dir_);
  tmux::PlainRun r = Batch(Program() + "--fields=CITY,NAME --output=- customer");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameText(r.out, expected));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(tmux::Snapshot(dir_), before);
}

// Write failures in batch use: error 101, the two lines as the whole of
// standard error, nothing left in the folder.
TEST_F(OutputSafety, BatchWriteFailuresEndWithError101AndLeaveNothing) {
  dbf::WriteTable(dir_ + "/customer.dbf", Customers(30));
  dbf::WriteTable(dir_ + "/big.dbf", Customers(50000));
  const struct {
    const char* what;
    std::string before, args, err;
  } cases[] = {
      {"file size limit", "ulimit -f 200; ", "--fields=NAME big", BatchReport(101, "DEFAULT.REC", "File too large")},
      {"field list to a full device", "", "--list-fields customer >/dev/full",
       BatchReport(101, "standard output", "No space left on device", "ListFields")},
      {"merge data to a full device", "", "--fields=NAME --output=- customer >/dev/full",
       BatchReport(101, "standard output", "No space left on device")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Entries before = tmux::Snapshot(dir_);
    tmux::PlainRun r = Batch(Program() + c.args, c.before);
    EXPECT_EQ(r.status, 101) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(tmux::Snapshot(dir_), before);
  }
}

// A batch run stuck reading a stalled FIFO table keeps nothing in the
// folder that the output could be redirected through, and neither does its
// death by SIGKILL.
TEST_F(OutputSafety, StalledBatchRunHasNoEntryInTheFolderEvenWhenKilled) {
  int fifo = StalledTable(dir_ + "/customer.dbf", Customers(1000), kSentRecords);
  Entries before = tmux::Snapshot(dir_);
  int pid = SpawnBatch({"--fields=NAME", "customer"}, dir_);
  ASSERT_TRUE(StuckReading(pid, fifo));
  EXPECT_EQ(tmux::Snapshot(dir_), before) << "while stuck";
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  children_.clear();
  EXPECT_EQ(tmux::Snapshot(dir_), before) << "after SIGKILL";
}

// A table name whose full path with the added .DBF is longer than a path
// may be: path not found, rather than a shortened name that happens to
// exist (REAL.D for REAL.DBF).
TEST_F(OutputSafety, BatchTableNameOverTheLongestPathIsNotFound) {
  const size_t kFolderLength = 248;  // the folder, "/" and "REAL.D" make 255
  ASSERT_LT(dir_.size() + 1, kFolderLength);
  std::string folder = dir_ + "/" + std::string(kFolderLength - dir_.size() - 1, 'p');
  ASSERT_EQ(folder.size(), kFolderLength);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  dbf::WriteTable(folder + "/REAL.DBF", Customers(3));
  dbf::Table decoy = Customers(3);
  for (auto& rec : decoy.records) rec.values[0] = "Decoy";
  dbf::WriteTable(folder + "/REAL.D", decoy);
  Entries before = tmux::Snapshot(folder);
  tmux::PlainRun r = Batch(Program() + "--fields=NAME " + tmux::Quote(folder + "/REAL"), "", folder);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err.rfind("Error #   3 (Path not found)", 0), 0u) << r.err;
  EXPECT_EQ(tmux::Snapshot(folder), before);
}

}  // namespace
