// Faults around the run: a DEFAULT.REC on a full disk, overwritten with "O",
// stops with the run time's report, the reason and its number as exit code,
// whether the write fails while records are written or only when the last
// block goes out; the old DEFAULT.REC stays whole and the viewer is never
// offered.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "tests/app_run.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

class HostileFaults : public AppRun {};

TEST_F(HostileFaults, DefaultRecOnAFullDiskGivesRuntimeError101) {
  struct Case {
    const char* what;
    int records;  // 8000 records pass the 64 KB write buffer; 3 do not
  } cases[] = {{"failing while records are written", 8000}, {"failing when the last block goes out", 3}};
  const std::string report = "Runtime error 101 at WriteMergeFile.\nDEFAULT.REC: No space left on device\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessReset();
    Table("T.DBF", dbf::Generated(2, c.records));
    WriteFile("DEFAULT.REC", "old merge data\r\n");
    plat::InjectWriteFault(0);
    auto run = Run({"T"}, {Key('o'), kSpace, kSpace, kEnter});
    plat::InjectWriteFault(SIZE_MAX);
    EXPECT_EQ(run.exitCode, 101) << Screen();
    EXPECT_EQ(run.stdoutText, report);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    // Both lines are on screen too (the first may wrap).
    std::string rows;
    for (int r = 1; r <= 25; ++r) rows += plat::ScreenRowRaw(r);
    EXPECT_NE(rows.find("Runtime error 101 at WriteMergeFile."), std::string::npos) << Screen();
    EXPECT_NE(rows.find("DEFAULT.REC: No space left on device"), std::string::npos) << Screen();
    EXPECT_EQ(rows.find("Y/N ?"), std::string::npos) << Screen();
    EXPECT_EQ(ReadFile("DEFAULT.REC"), "old merge data\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  }
}

// Tables that are not regular files, or cannot be read: a folder is no file,
// so the run ends as for a missing table (its name, code 2); the others end
// on the halt screen with their code. A FIFO without a writer is waited for
// until Ctrl+Break ends the wait (255), never a hang.
TEST_F(HostileFaults, TablesThatAreNoFilesOrCannotBeReadHalt) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;  // makes T.DBF at this path
    int code;
    std::string message, contextBefore, contextAfter;  // around the table's path
    std::vector<plat::ScriptedKey> keys = {};
  };
  const std::string notTable = " is not a dBASE database.";
  const std::vector<Case> cases = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, 2, "", "", ""},
      {"a link to a folder", [](const std::string& p) { fs::create_symlink("/", p); }, 2, "", "", ""},
      {"a FIFO without a writer", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, 255,
       "", "", "", {{plat::kCtrlBreak, 0}}},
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
    auto run = Run({"T"}, c.keys);
    EXPECT_EQ(run.exitCode, c.code) << Screen();
    EXPECT_FALSE(Exists("DEFAULT.REC"));
    if (c.code == 255) continue;  // Ctrl+Break: "^C" and the screen as it was
    if (c.code == 2) {  // no table there: not found, as a missing one
      EXPECT_EQ(run.closingMessage, "KARVELO: table T.DBF not found\n");
      for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "") << r;
      continue;
    }
    EXPECT_EQ(plat::ScreenRow(2), "Program halted.");
    EXPECT_EQ(plat::ScreenRow(3), "Error # " + std::to_string(c.code) + " (" + c.message + ")");
    EXPECT_EQ(plat::ScreenRow(4), c.contextBefore + plat::FullPath(Path("T.DBF")) + c.contextAfter);
  }
}

}  // namespace
