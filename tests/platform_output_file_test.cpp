// Outputs that take their name only when complete, over the real file
// system, with unnamed files and with hidden temporary names alike: what
// stands at a name, replacing (through a link too), every refusal, and
// nothing left behind by an output that is never finished. Also: a read of a
// FIFO whose writer stalls gives way to Ctrl+Break.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/files.h"
#include "tests/dbf_fixture.h"
#include "tests/exit_code_of.h"

namespace fs = std::filesystem;

namespace {

void WriteRaw(const std::string& path, const std::string& bytes) {
  dbf::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::string ReadRaw(const std::string& path) {
  std::vector<uint8_t> b = dbf::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

void MakeSocket(const std::string& path) {
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof a.sun_path);
  std::copy(path.begin(), path.end(), a.sun_path);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(s);
}

uint32_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// Every entry of the folder: kind, bytes or link target, permission bits.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = e.path().lexically_relative(dir).string();
    if (e.is_symlink())
      s[rel] = "link " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      s[rel] = "file " + std::to_string(ModeOf(e.path().string())) + " " + ReadRaw(e.path().string());
    else
      s[rel] = e.is_directory() ? "dir" : "special";
  }
  return s;
}

// Both ways the file system may hold an unfinished output.
class PlatformOutputFile : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    plat::UseNamedTemporaries(GetParam());
    dir_ = dbf::ScratchDir("karvelo-output");
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    plat::UseNamedTemporaries(false);
    fs::current_path(home_);
    dbf::RemoveTree(dir_);
  }
  // Writes `text` as a new output at `name`; returns TextPublish's code.
  int WriteOutput(const plat::OutputPlan& plan, const std::string& text,
                  const std::function<void()>& meanwhile = [] {}) {
    plat::TextFile t;
    int rc = plat::TextRewriteNew(&t, plan);
    if (rc != 0) return rc;
    EXPECT_EQ(plat::TextWrite(&t, text), 0);
    meanwhile();
    return plat::TextPublish(&t);
  }
  static plat::OutputPlan Plan(const std::string& name, bool replace) {
    plat::OutputPlan p;
    p.name = name;
    p.found = plat::LookAtName(name);
    p.replace = replace;
    return p;
  }
  std::string dir_;
  fs::path home_;
};

INSTANTIATE_TEST_SUITE_P(Unnamed, PlatformOutputFile, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(HiddenNames, PlatformOutputFile, ::testing::Values(true));

TEST_P(PlatformOutputFile, LookAtNameTellsWhatStandsThere) {
  WriteRaw("file.rec", "x");
  chmod("file.rec", 0640);
  fs::create_symlink("file.rec", "link.rec");
  fs::create_symlink("nowhere", "dangling.rec");
  fs::create_symlink("loop.rec", "loop.rec");
  fs::create_directory("dir.rec");
  ASSERT_EQ(mkfifo("fifo.rec", 0644), 0);
  MakeSocket("sock.rec");
  fs::create_symlink("/dev/null", "null.rec");
  const struct {
    const char* name;
    plat::NameKind kind;
    bool link;
    std::string target;
  } cases[] = {
      {"missing.rec", plat::NameKind::Missing, false, "missing.rec"},
      {"FILE.REC", plat::NameKind::File, false, "file.rec"},  // found without regard to case
      {"link.rec", plat::NameKind::File, true, dir_ + "/file.rec"},
      {"dangling.rec", plat::NameKind::DanglingLink, true, "dangling.rec"},
      {"loop.rec", plat::NameKind::DanglingLink, true, "loop.rec"},
      {"dir.rec", plat::NameKind::Directory, false, "dir.rec"},
      {"fifo.rec", plat::NameKind::Fifo, false, "fifo.rec"},
      {"sock.rec", plat::NameKind::Socket, false, "sock.rec"},
      {"null.rec", plat::NameKind::Device, true, "/dev/null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::NameState s = plat::LookAtName(c.name);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.link, c.link);
    EXPECT_EQ(s.target, c.target);
  }
  plat::NameState file = plat::LookAtName("file.rec"), link = plat::LookAtName("link.rec");
  EXPECT_EQ(file.mode, 0640u);
  EXPECT_EQ(link.file, file.file);
  EXPECT_FALSE(link.entry == file.entry);
}

// Until TextPublish the name holds what it held before, and the folder
// nothing new but (with hidden names) the one hidden file.
TEST_P(PlatformOutputFile, NameTakesTheContentsOnlyWhenPublished) {
  WriteRaw("OLD.REC", "old");
  chmod("OLD.REC", 0604);
  const std::string past(plat::files_detail::kTextBlock + 1000, 'n');
  for (const char* name : {"NEW.REC", "OLD.REC"}) {
    SCOPED_TRACE(name);
    const auto before = Snapshot(dir_);
    plat::TextFile t;
    ASSERT_EQ(plat::TextRewriteNew(&t, Plan(name, true)), 0);
    ASSERT_EQ(plat::TextWrite(&t, past), 0);  // past the buffer: written out
    auto during = Snapshot(dir_);
    EXPECT_EQ(during.size(), before.size() + (GetParam() ? 1 : 0));
    for (const auto& [entry, what] : before) EXPECT_EQ(during[entry], what) << entry;
    ASSERT_EQ(plat::TextPublish(&t), 0);
    EXPECT_EQ(ReadRaw(name), past);
    EXPECT_EQ(t.name, name);  // ready for reading back
  }
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf("NEW.REC"), 0666u & ~mask);
  EXPECT_EQ(ModeOf("OLD.REC"), 0604u);  // the old file's bits
  EXPECT_EQ(Snapshot(dir_).size(), 2u);
}

// A plan for the name exactly as spelled: a file at another case of it is
// another file, left as it is, while the usual plan takes it for the name.
TEST_P(PlatformOutputFile, ExactNameIsWrittenBesideAnotherCaseOfIt) {
  WriteRaw("default.rec", "someone else's");
  plat::OutputPlan plan = Plan("DEFAULT.REC", false);
  EXPECT_EQ(WriteOutput(plan, "new"), 5);
  EXPECT_EQ(plat::LastFailureReason(), "appeared during the run; left as it is");
  plan.exactName = true;
  plan.found = plat::LookAtExactName("DEFAULT.REC");
  EXPECT_EQ(plan.found.kind, plat::NameKind::Missing);
  EXPECT_EQ(WriteOutput(plan, "new"), 0);
  EXPECT_EQ(ReadRaw("DEFAULT.REC"), "new");
  EXPECT_EQ(ReadRaw("default.rec"), "someone else's");
  EXPECT_EQ(Snapshot(dir_).size(), 2u);
}

TEST_P(PlatformOutputFile, ReplacingThroughALinkWritesItsTargetAndKeepsTheLink) {
  fs::create_directory("wp");
  WriteRaw("wp/MERGE.REC", "old");
  chmod("wp/MERGE.REC", 0640);
  fs::create_symlink("wp/MERGE.REC", "DEFAULT.REC");
  WriteRaw("default.rec.keep", "k");
  ASSERT_EQ(WriteOutput(Plan("DEFAULT.REC", true), "new"), 0);
  EXPECT_EQ(ReadRaw("wp/MERGE.REC"), "new");
  EXPECT_EQ(ModeOf("wp/MERGE.REC"), 0640u);
  EXPECT_EQ(fs::read_symlink("DEFAULT.REC"), "wp/MERGE.REC");
  EXPECT_EQ(Snapshot(dir_).size(), 4u);  // wp, its file, the link, the other file
  // An existing file in another case is the one replaced.
  WriteRaw("other.rec", "old");
  ASSERT_EQ(WriteOutput(Plan("OTHER.REC", true), "new"), 0);
  EXPECT_EQ(ReadRaw("other.rec"), "new");
  EXPECT_FALSE(fs::exists("OTHER.REC") && !fs::equivalent("OTHER.REC", "other.rec"));
}

// Every refusal: code 5, the reason, and the folder exactly as it was.
TEST_P(PlatformOutputFile, RefusalsLeaveEveryFileAsItWas) {
  WriteRaw("table.dbf", "the table");
  plat::File input;
  ASSERT_EQ(plat::FileOpen(&input, "table.dbf", plat::OpenMode::Read), 0);
  fs::create_symlink("table.dbf", "tlink.rec");
  fs::create_hard_link("table.dbf", "thard.rec");
  fs::create_symlink("nowhere", "dangling.rec");
  fs::create_directory("dir.rec");
  ASSERT_EQ(mkfifo("fifo.rec", 0644), 0);
  MakeSocket("sock.rec");
  fs::create_symlink("/dev/null", "null.rec");
  WriteRaw("a.rec", "a");
  WriteRaw("b.rec", "b");
  WriteRaw("precious.txt", "precious");
  const std::string appeared = "appeared during the run; left as it is";
  const std::string changed = "changed during the run; left as it is";
  struct Case {
    const char* what;
    std::string name;
    bool replace;
    std::function<void()> before, meanwhile;  // before TextRewriteNew, before TextPublish
    std::string reason;
  };
  const auto none = [] {};
  const auto plant = [] { fs::create_symlink("precious.txt", "new.rec"); };
  const auto swap = [] {
    fs::remove("a.rec");
    fs::create_symlink("precious.txt", "a.rec");
  };
  const std::vector<Case> cases = {
      {"a folder", "dir.rec", true, none, none, "is a directory, not a regular file"},
      {"a FIFO", "fifo.rec", true, none, none, "is a FIFO, not a regular file"},
      {"a socket", "sock.rec", true, none, none, "is a socket, not a regular file"},
      {"a link to a device", "null.rec", true, none, none, "is a device, not a regular file"},
      {"a dangling link", "dangling.rec", true, none, none, "is a link to a missing file; not followed"},
      {"the input through a link", "tlink.rec", true, none, none, "is the table"},
      {"the input through a hard link", "thard.rec", true, none, none, "is the table"},
      {"the input itself, named in another case", "TABLE.DBF", true, none, none, "is the table"},
      {"a file not to be replaced", "a.rec", false, none, none, appeared},
      {"a link planted before the start", "new.rec", false, plant, none, appeared},
      {"a link planted while writing", "new.rec", false, none, plant, appeared},
      {"a file swapped for a link before the start", "a.rec", true, swap, none, changed},
      {"a file swapped for a link while writing", "a.rec", true, none, swap, changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("new.rec");
    fs::remove("a.rec");
    WriteRaw("a.rec", "a");
    // What the user was asked about; then the folder changes under the run.
    plat::OutputPlan plan = Plan(c.name, c.replace);
    plan.input = &input;
    plan.inputRefusal = "is the table";
    c.before();
    auto expected = Snapshot(dir_);
    int rc = WriteOutput(plan, "new", [&] {
      c.meanwhile();
      expected = Snapshot(dir_);
      std::erase_if(expected, [](const auto& e) { return e.first[0] == '.'; });  // the output's own
    });
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(plat::LastFailureReason(), c.reason);
    EXPECT_EQ(Snapshot(dir_), expected);
  }
  plat::FileClose(&input);
  EXPECT_EQ(ReadRaw("table.dbf"), "the table");
  EXPECT_EQ(ReadRaw("precious.txt"), "precious");
}

// An output never published leaves nothing: closed, or the program ended
// part-way (the exit steps run).
TEST_P(PlatformOutputFile, AnUnfinishedOutputLeavesNothing) {
  WriteRaw("OLD.REC", "old");
  const auto before = Snapshot(dir_);
  plat::TextFile t;
  ASSERT_EQ(plat::TextRewriteNew(&t, Plan("OLD.REC", true)), 0);
  ASSERT_EQ(plat::TextWrite(&t, "new"), 0);
  EXPECT_EQ(plat::TextClose(&t), 0);
  EXPECT_EQ(Snapshot(dir_), before);

  plat::TextFile u;
  ASSERT_EQ(plat::TextRewriteNew(&u, Plan("NEW.REC", false)), 0);
  ASSERT_EQ(plat::TextWrite(&u, std::string(plat::files_detail::kTextBlock + 1000, 'x')), 0);
  plat::RunExitSteps();  // every way out of the program ends with these
  EXPECT_EQ(Snapshot(dir_), before);
  plat::TextClose(&u);  // what the end of the process would free

  // One that goes unpublished abandons itself, also after a move, and one
  // moved into it abandons what it held.
  {
    plat::TextFile v, w;
    ASSERT_EQ(plat::TextRewriteNew(&v, Plan("OLD.REC", true)), 0);
    ASSERT_EQ(plat::TextRewriteNew(&w, Plan("NEW.REC", false)), 0);
    ASSERT_EQ(plat::TextWrite(&v, "new"), 0);
    plat::TextFile moved(std::move(v));
    EXPECT_FALSE(v.open);
    moved = std::move(w);
    EXPECT_EQ(plat::TextWrite(&moved, "more"), 0);
  }
  EXPECT_EQ(Snapshot(dir_), before);
}

// A failure names the system's reason: a folder that is missing, a write
// that fails.
TEST_P(PlatformOutputFile, FailuresGiveTheSystemsReason) {
  EXPECT_EQ(WriteOutput(Plan("nosuch/X.REC", false), "x"), 3);
  EXPECT_EQ(plat::LastFailureReason(), "No such file or directory");
  plat::InjectWriteFault(10);
  EXPECT_EQ(WriteOutput(Plan("X.REC", false), std::string(100, 'x')), 101);
  plat::InjectWriteFault(SIZE_MAX);
  EXPECT_EQ(plat::LastFailureReason(), "No space left on device");
  EXPECT_FALSE(fs::exists("X.REC"));
}

class PlatformStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    dir_ = dbf::ScratchDir("karvelo-streams");
  }
  void TearDown() override { dbf::RemoveTree(dir_); }
  std::string dir_;
};

// A FIFO whose writer sent a little and then stalls: the read that waits
// for more gives way to Ctrl+Break, which ends the run as anywhere else.
TEST_F(PlatformStreams, StalledFifoReadGivesWayToCtrlBreak) {
  const std::string fifo = dir_ + "/stalled.dbf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, fifo, plat::OpenMode::Read), 0);
  int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "abc", 3), 3);
  char got[8] = {};
  size_t n = 0;
  ASSERT_EQ(plat::FileRead(&f, got, 3, &n), 0);
  EXPECT_EQ(std::string(got, n), "abc");
  plat::ScriptKeys({{plat::kCtrlBreak, 0}});
  EXPECT_EQ(testexit::ExitCodeOf([&] { plat::FileRead(&f, got, 3, &n); }), 255);
  EXPECT_EQ(plat::ScreenRow(1), "^C");
  close(writer);
  plat::FileClose(&f);
}

}  // namespace
