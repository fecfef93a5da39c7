// The batch path: the real binary with no terminal, and the headless batch
// program where a fault must be injected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "app/batch.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "tests/app_run.h"
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

namespace {

using apptest::AppRun;
using apptest::kEnter;
using apptest::kSpace;
using apptest::Key;

struct BinaryRun {
  int exitCode = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

dbf::Table People() {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 12, 0}, {"CITY", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8, 0}};
  t.records = {{{"Anna", "Milano", "12.50", "19991231"}},
               {{"  Bruno", "", "3", "20000101"}, true},
               {{"Carla\\<x>", "Paris", "", ""}}};
  return t;
}

class Batch : public AppRun {
 protected:
  // The real binary in the test folder, standard input not a terminal and
  // both outputs to files.
  BinaryRun RunBinary(const std::string& args) {
    std::string cmd = "cd '" + dir + "' && '" KARVELO_BINARY "' " + args +
                      " </dev/null >'" + dir + "/.out' 2>'" + dir + "/.err'";
    int status = std::system(cmd.c_str());
    BinaryRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(dir + "/.out");
    r.err = Slurp(dir + "/.err");
    std::filesystem::remove(dir + "/.out");
    std::filesystem::remove(dir + "/.err");
    return r;
  }
  // Only the files a run may leave: no temporary file beside the output.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Batch, SameBytesAsTheInteractiveProgramForTheSameOrder) {
  Table("people.dbf", People());
  // Interactive: tag CITY (field 2), then NAME (field 1), Enter, no viewer.
  std::vector<plat::ScriptedKey> keys = {apptest::kDown, kSpace, apptest::kHome, kSpace, kEnter, Key('N')};
  plat::HeadlessRun run = Run({"PEOPLE"}, keys);
  ASSERT_EQ(run.exitCode, 0) << Screen();
  std::string interactive = ReadFile("DEFAULT.REC");
  ASSERT_FALSE(interactive.empty());
  std::filesystem::remove(Path("DEFAULT.REC"));

  BinaryRun b = RunBinary("--fields=city,Name people");
  EXPECT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(ReadFile("DEFAULT.REC"), interactive);
  EXPECT_EQ(b.err, "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"DEFAULT.REC", "people.dbf"}));
}

TEST_F(Batch, OutputOptionAndListFields) {
  Table("people.dbf", People());
  BinaryRun b = RunBinary("--fields=NAME --output=names.txt PEOPLE.DBF");
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(ReadFile("names.txt"),
            "@TEMPLATE{\r\n<NAME>}\r\n\r\n@DATA\r\n\r\nAnna\r\n\r\n  Bruno\r\n\r\nCarla\\<x>\r\n\r\n");
  EXPECT_FALSE(Exists("DEFAULT.REC"));

  b = RunBinary("--list-fields people");
  EXPECT_EQ(b.exitCode, 0);
  EXPECT_EQ(b.out,
            "NAME       Character  12   0\n"
            "CITY       Character  10   0\n"
            "AMOUNT     Numeric     8   2\n"
            "BORN       Date        8   0\n");
}

TEST_F(Batch, RefusalsKeepTheInteractiveCodesWithTheHaltTextOnStandardError) {
  WriteFile("NOTATABLE.DBF", "just some text, not a table\n");
  dbf::Table bad = People();
  bad.fields[1].type = 'c';
  Table("badtype.dbf", bad);
  Table("wide.dbf", dbf::Generated(129, 1));
  struct Case {
    std::string args;
    int code;
    std::string errHas;
  } cases[] = {
      {"--fields=F1 wide", 210,
       "Error # 210 (Not a dBASE data file)\nwide.dbf is not a dBASE database. (more than 128 fields)\n"},
      {"--fields=NAME notatable", 210, "Error # 210 (Not a dBASE data file)\nNOTATABLE.DBF is not a dBASE database."},
      {"--fields=NAME badtype", 211, "Error # 211 (Invalid database field type encountered)"},
      {"--fields=NAME nosuchtable", 2, "Error #   2 (File not found)"},
      {"--fields=NAME,PHONE people", 64, "no field named PHONE"},
      {"--fields=NAME", 64, "no table given"},
      {"--fields=NAME --list-fields people", 64, "Usage: karvelo"},
      {"--fields=NAME --bogus people", 64, "unknown option --bogus"},
  };
  Table("people.dbf", People());
  for (const Case& c : cases) {
    BinaryRun b = RunBinary(c.args);
    EXPECT_EQ(b.exitCode, c.code) << c.args << "\n" << b.err;
    EXPECT_NE(b.err.find(c.errHas), std::string::npos) << c.args << "\n" << b.err;
    EXPECT_FALSE(Exists("DEFAULT.REC")) << c.args;
  }
}

// Messages name the table as the user wrote it, each part that is on disk
// as it stands there, never as an upper-cased path that does not exist.
TEST_F(Batch, MessagesNameTheTableAsWrittenOrAsOnDisk) {
  Table("people.dbf", People());
  std::filesystem::create_directory(Path("letters"));
  const struct {
    std::string args, out, err;
  } cases[] = {
      {"--fields=NAME letters/nosuch", "",
       "Error #   2 (File not found)\nFailure to open letters/nosuch.DBF [OpenDbf]\n"},
      {"--fields=NAME " + dir + "/Letters/NoSuch.dbf", "",
       "Error #   2 (File not found)\nFailure to open " + dir + "/letters/NoSuch.dbf [OpenDbf]\n"},
      {"--check PEOPLE", "Table check of people.dbf\n", ""},
      {"--check letters/nosuch", "Table check of letters/nosuch.DBF\nResult:     not opened: error 2 (File not found): "
                                 "Failure to open letters/nosuch.DBF [OpenDbf]\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    BinaryRun b = RunBinary(c.args);
    EXPECT_EQ(b.out.substr(0, c.out.size()), c.out);
    if (c.out.find("Result") != std::string::npos) {
      EXPECT_EQ(b.out, c.out);
    }
    EXPECT_EQ(b.err, c.err);
  }
}

// A name whose last component has no dot is looked up with ".DBF", however
// many dots its folders hold, on every way of use: the interactive program,
// --fields, --list-fields and --check open the same table, and a missing
// one is named with the ".DBF" it was looked up with.
TEST_F(Batch, ADotInAFolderIsNoExtensionOnEveryWayOfUse) {
  std::filesystem::create_directory(Path("letters.2024"));
  Table("letters.2024/CUSTOMER.DBF", People());
  const std::string named = "letters.2024/customer";

  plat::HeadlessRun run = Run({named}, {kSpace, kEnter, Key('N')});
  EXPECT_EQ(run.exitCode, 0) << Screen();
  EXPECT_EQ(ReadFile("DEFAULT.REC"), "@TEMPLATE{\r\n<NAME>}\r\n\r\n@DATA\r\n\r\nAnna\r\n\r\n  Bruno\r\n\r\n"
                                     "Carla\\<x>\r\n\r\n");
  BinaryRun b = RunBinary("--fields=NAME --output=names.rec " + named);
  EXPECT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(ReadFile("names.rec"), ReadFile("DEFAULT.REC"));
  b = RunBinary("--list-fields " + named);
  EXPECT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(b.out.substr(0, 29), "NAME       Character  12   0\n");
  b = RunBinary("--check " + named);
  EXPECT_EQ(b.exitCode, 0) << b.err;
  const std::string head = "Table check of letters.2024/CUSTOMER.DBF\nLayout:     version 03h";
  EXPECT_EQ(b.out.substr(0, head.size()), head);
  EXPECT_NE(b.out.find("\nRecords:    3 in the header, 3 in the file\n"), std::string::npos) << b.out;

  plat::HeadlessReset();
  run = Run({"letters.2024/nosuch"}, {Key('x')});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.closingMessage, "KARVELO: table letters.2024/nosuch.DBF not found\n");
}

TEST_F(Batch, ExistingOutputIsNeverReplacedWithoutForce) {
  Table("people.dbf", People());
  WriteFile("DEFAULT.REC", "old data");
  BinaryRun b = RunBinary("--fields=NAME people");
  EXPECT_EQ(b.exitCode, kExitOutputExists);
  EXPECT_NE(b.err.find("DEFAULT.REC exists"), std::string::npos);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), "old data");

  b = RunBinary("--fields=NAME --force people");
  EXPECT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(ReadFile("DEFAULT.REC").rfind("@TEMPLATE{", 0), 0u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"DEFAULT.REC", "people.dbf"}));
}

// --force replaces the old output's contents, not its permission bits
// (modes no umask gives a new file).
TEST_F(Batch, ForceKeepsTheOldOutputsPermissionBits) {
  Table("people.dbf", People());
  for (mode_t mode : {mode_t(0604), mode_t(0751)}) {
    WriteFile("out.rec", "old data");
    ASSERT_EQ(chmod(Path("out.rec").c_str(), mode), 0);
    BinaryRun b = RunBinary("--fields=NAME --output=out.rec --force people");
    EXPECT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(ReadFile("out.rec").rfind("@TEMPLATE{\r\n<NAME>}\r\n", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(Path("out.rec").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << (st.st_mode & 07777);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.rec", "people.dbf"}));
}

TEST_F(Batch, AFailedWriteWithForceLeavesTheOldFileAndNoTemporaryFile) {
  dbf::Table big = dbf::Generated(3, 2000);
  Table("big.dbf", big);
  WriteFile("DEFAULT.REC", "old data");
  plat::InjectWriteFault(5000);
  plat::HeadlessRun run = plat::RunHeadless({"--fields=F1,F2", "--force", "big"}, KarveloBatch);
  plat::InjectWriteFault(SIZE_MAX);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_NE(run.stdoutText.find("Runtime error 101 at WriteMergeFile."), std::string::npos) << run.stdoutText;
  EXPECT_EQ(ReadFile("DEFAULT.REC"), "old data");
  EXPECT_EQ(Files(), (std::vector<std::string>{"DEFAULT.REC", "big.dbf"}));
}

// Where the file system has no unnamed files, an unfinished output has a
// hidden name beside it; that name is short, so an output named with the
// 255 bytes a name may have is written too, new and replacing.
TEST_F(Batch, LongestOutputNameIsWrittenWithHiddenTemporaryNames) {
  Table("people.dbf", People());
  const std::string name = std::string(251, 'n') + ".rec";
  plat::UseNamedTemporaries(true);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--fields=NAME", "--output=" + name, "people"},
        std::vector<std::string>{"--fields=CITY", "--output=" + name, "--force", "people"}}) {
    SCOPED_TRACE(args[0]);
    plat::HeadlessRun run = plat::RunHeadless(args, KarveloBatch);
    EXPECT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_EQ(Files(), (std::vector<std::string>{name, "people.dbf"}));
  }
  plat::UseNamedTemporaries(false);
  EXPECT_NE(ReadFile(name).find("<CITY>"), std::string::npos);
}

// --output=- streams the merge data to standard output, the same bytes as
// the file; when the reader stops reading, the wait for room in the pipe
// still gives way to SIGTERM, and the program ends by it.
TEST_F(Batch, OutputToStandardOutputAndAStalledReader) {
  Table("people.dbf", People());
  BinaryRun b = RunBinary("--fields=CITY,NAME --output=- people");
  EXPECT_EQ(b.exitCode, 0) << b.err;
  ASSERT_EQ(RunBinary("--fields=CITY,NAME people").exitCode, 0);
  EXPECT_EQ(b.out, ReadFile("DEFAULT.REC"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"DEFAULT.REC", "people.dbf"}));

  Table("big.dbf", dbf::Generated(3, 20000));  // far more than a pipe holds
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  int pid = tmux::StartChild({KARVELO_BINARY, "--fields=F1,F2,F3", "--output=-", "big"}, dir, pipeFds[1]);
  close(pipeFds[1]);
  // Wait until the pipe is full: the program is then waiting for room.
  int queued = 0;
  for (int i = 0; i < 400 && queued < 60000; ++i) {
    usleep(25000);
    ioctl(pipeFds[0], FIONREAD, &queued);
  }
  ASSERT_GE(queued, 60000);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(tmux::WaitForChild(pid, 10000), 128 + SIGTERM);
  close(pipeFds[0]);
  EXPECT_EQ(Files(), (std::vector<std::string>{"DEFAULT.REC", "big.dbf", "people.dbf"}));
}

// A table of 2,147,483,646 records of 9 bytes, all a hole but the header:
// reading it through takes minutes. Empty when it is there, else why not.
std::string WriteHugeSparseTable(const std::string& path) {
  dbf::Table t;
  t.fields = {{"TAG", 'C', 8, 0}};
  t.recordCount = 0x7FFFFFFEu;
  t.endByte = false;
  const std::vector<uint8_t> header = dbf::Build(t);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return "open failed";
  bool ok = write(fd, header.data(), header.size()) == ssize_t(header.size()) &&
            ftruncate(fd, off_t(header.size() + uint64_t(*t.recordCount) * 9)) == 0;
  struct stat st {};
  ok = ok && fstat(fd, &st) == 0 && st.st_blocks * 512 < 64 * 1024 * 1024;
  close(fd);
  return ok ? "" : "no sparse files here";
}

// How much the process has read so far (0 when it cannot be told).
uint64_t BytesRead(pid_t pid) {
  std::string io = Slurp("/proc/" + std::to_string(pid) + "/io");
  size_t at = io.find("rchar: ");
  return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

// --check of a huge table gives way to SIGTERM and Ctrl+C (SIGINT) as the
// conversion of the same table does: SIGTERM ends it by that signal, SIGINT
// with 255.
TEST_F(Batch, LongCheckAndConversionGiveWayToSignalsWithTheSameCodes) {
  if (std::string why = WriteHugeSparseTable(Path("huge.dbf")); !why.empty()) GTEST_SKIP() << why;
  const struct {
    std::vector<std::string> argv;
    int sig;
    int exitCode;  // 128 + the signal: ended by it
  } cases[] = {
      {{"--check", "huge"}, SIGTERM, 128 + SIGTERM},
      {{"--check", "huge"}, SIGINT, 255},
      {{"--fields=TAG", "--output=-", "huge"}, SIGTERM, 128 + SIGTERM},
      {{"--fields=TAG", "--output=-", "huge"}, SIGINT, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argv[0]) + " " + strsignal(c.sig));
    std::vector<std::string> argv = {KARVELO_BINARY};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    int pid = tmux::StartChild(argv, dir);
    // Well into the table before the signal comes.
    for (int i = 0; i < 800 && BytesRead(pid) < 4u * 1024 * 1024; ++i) usleep(25000);
    ASSERT_GE(BytesRead(pid), 4u * 1024 * 1024);
    ASSERT_EQ(kill(pid, c.sig), 0);
    EXPECT_EQ(tmux::WaitForChild(pid, 10000), c.exitCode) << "(nullopt: still running 10 s after the signal)";
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"huge.dbf"}));
}

}  // namespace
