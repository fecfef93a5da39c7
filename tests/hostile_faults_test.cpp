// Faults around the run: a DEFAULT.REC on a full disk (a link to /dev/full)
// overwritten with "O" stops with the run time's report and its number as
// exit code, whether the write fails while records are written or only when
// the file is closed.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "tests/app_run.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

class HostileFaults : public AppRun {};

TEST_F(HostileFaults, DefaultRecOnAFullDiskGivesRuntimeError101) {
  ASSERT_TRUE(fs::exists("/dev/full")) << "this test needs /dev/full";
  struct Case {
    const char* what;
    int records;  // 8000 records pass the 64 KB write buffer; 3 do not
  } cases[] = {{"failing while records are written", 8000}, {"failing when the file is closed", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessReset();
    fs::remove(Path("DEFAULT.REC"));
    Table("T.DBF", dbf::Generated(2, c.records));
    fs::create_symlink("/dev/full", Path("DEFAULT.REC"));
    auto run = Run({"T"}, {Key('o'), kSpace, kSpace, kEnter, Key('n')});
    EXPECT_EQ(run.exitCode, 101) << Screen();
    EXPECT_EQ(run.stdoutText.rfind("Runtime error 101 at ", 0), 0u) << run.stdoutText;
    EXPECT_EQ(run.stdoutText.back(), '\n');
    EXPECT_EQ(std::count(run.stdoutText.begin(), run.stdoutText.end(), '\n'), 1);
    // The report is on screen too (it may wrap), and the link is still the link.
    std::string rows;
    for (int r = 1; r <= 25; ++r) rows += plat::ScreenRowRaw(r);
    EXPECT_NE(rows.find(run.stdoutText.substr(0, run.stdoutText.size() - 1)), std::string::npos) << Screen();
    EXPECT_TRUE(fs::is_symlink(Path("DEFAULT.REC")));
    EXPECT_EQ(fs::read_symlink(Path("DEFAULT.REC")), "/dev/full");
  }
}

// Tables that are not regular files, or cannot be read: a folder is no file,
// so the run ends as for a missing table (silently, code 0); the others end
// on the halt screen with their code, never a hang on a FIFO without a writer.
TEST_F(HostileFaults, TablesThatAreNoFilesOrCannotBeReadHalt) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;  // makes T.DBF at this path
    int code;
    std::string message, contextBefore, contextAfter;  // around the table's path
  };
  const std::string notTable = " is not a dBASE database.";
  const std::vector<Case> cases = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, 0, "", "", ""},
      {"a link to a folder", [](const std::string& p) { fs::create_symlink("/", p); }, 0, "", "", ""},
      {"a FIFO without a writer", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, 210,
       "Not a dBASE data file", "", notTable},
      {"a link to /dev/null", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, 210,
       "Not a dBASE data file", "", notTable},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, 210,
       "Not a dBASE data file", "", notTable},
      // Reading this process's memory at offset 0 fails with EIO.
      {"a file whose read fails", [](const std::string& p) { fs::create_symlink("/proc/self/mem", p); }, 100,
       "Disk read error", "Error reading ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessReset();
    fs::remove(Path("T.DBF"));
    c.make(Path("T.DBF"));
    auto run = Run({"T"}, {});
    EXPECT_EQ(run.exitCode, c.code) << Screen();
    EXPECT_FALSE(Exists("DEFAULT.REC"));
    if (c.code == 0) {
      for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "") << r;
      continue;
    }
    EXPECT_EQ(plat::ScreenRow(2), "Program halted.");
    EXPECT_EQ(plat::ScreenRow(3), "Error # " + std::to_string(c.code) + " (" + c.message + ")");
    EXPECT_EQ(plat::ScreenRow(4), c.contextBefore + plat::FullPath(Path("T.DBF")) + c.contextAfter);
  }
}

}  // namespace
