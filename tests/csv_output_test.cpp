// --format=csv on the real binary: the bytes of a CSV (quoting, line ends,
// the code page a table names or 437, the byte-order mark, deleted
// records), its output name and the refusals that keep a file, and the CSV
// read back by Python's csv module and csvkit against what dbfread and
// python3-dbf read from tables in code pages 1252, 850 and 437
// (tests/tools/csv_readers.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "tests/app_run.h"
#include "tests/python_dbf.h"
#include "tests/tmux_harness.h"

namespace {

using apptest::AppRun;

class CsvOutput : public AppRun {
 protected:
  tmux::PlainRun Karvelo(const std::vector<std::string>& args) {
    std::string cmd = "cd '" + dir + "' && exec '" KARVELO_BINARY "'";
    for (const std::string& a : args) cmd += " " + tmux::Quote(a);
    return tmux::RunPlain({"sh", "-c", cmd}, "/dev/null", {"COUNTRY=1"});
  }
};

// A table that names no code page: 82h is e acute in code page 437.
dbf::Table Letters() {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 12, 0}, {"NOTE", 'C', 12, 0}, {"N", 'N', 6, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
  t.records = {{{"Andr\x82", "plain", "12.5", "19991231", "t"}},
               {{"a,b", "say \"hi\"", "", "", " "}},
               {{"x\r\ny", "cr\ronly", "-3", "00000000", "?"}},
               {{"gone", "", "1", "", "N"}, true},
               {{"back\\", "  lead", "abc", "20230230", "Y"}}};
  return t;
}

constexpr char kHeader[] = "NAME,NOTE,N,BORN,OK\r\n";
constexpr char kRecordsBeforeTheDeleted[] =
    "Andr\xC3\xA9,plain,12.5,12/31/1999,T\r\n"
    "\"a,b\",\"say \"\"hi\"\"\",,,\r\n"
    "\"x\r\ny\",\"cr\ronly\",-3,,\r\n";
constexpr char kDeleted[] = "gone,,1,,N\r\n";
constexpr char kLast[] = "back\\,  lead,abc,20230230,Y\r\n";
constexpr char kRead437[] = "karvelo: the table names no code page; its text is read as code page 437\n";
constexpr char kTwoUnread[] = "karvelo: 2 unreadable values were written as stored (first: record 5, field N)\n";

TEST_F(CsvOutput, ValuesQuotedWhereTheyHoldACommaAQuoteOrALineBreak) {
  Table("letters.dbf", Letters());
  const std::string all = std::string(kHeader) + kRecordsBeforeTheDeleted + kDeleted + kLast;
  const struct {
    std::vector<std::string> options;
    std::string out, err;
  } cases[] = {
      {{"--fields=NAME,note,N,BORN,OK"}, all, std::string(kRead437) + kTwoUnread},
      {{"--values", "--codepage=auto", "--fields=NAME,note,N,BORN,OK"}, all, std::string(kRead437) + kTwoUnread},
      {{"--skip-deleted", "--bom", "--fields=NAME,note,N,BORN,OK"},
       std::string("\xEF\xBB\xBF") + kHeader + kRecordsBeforeTheDeleted + kLast,
       std::string(kRead437) + kTwoUnread + "karvelo: 1 deleted record was left out\n"},
      // 82h is a low comma quote in code page 1252.
      {{"--codepage=1252:utf8", "--fields=NAME"},
       "NAME\r\nAndr\xE2\x80\x9A\r\n\"a,b\"\r\n\"x\r\ny\"\r\ngone\r\nback\\\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0]);
    std::vector<std::string> args = {"--format=csv", "--output=-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("letters");
    tmux::PlainRun r = Karvelo(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Without --output the CSV is DEFAULT.CSV, beside DEFAULT.REC rather than in
// its place; an existing one is kept without --force, and so is the one
// --force would replace when the write fails.
TEST_F(CsvOutput, DefaultCsvIsReplacedOnlyWithForceAndOnlyByAWholeFile) {
  Table("letters.dbf", Letters());
  WriteFile("DEFAULT.REC", "merge data");
  tmux::PlainRun r = Karvelo({"--format=csv", "--fields=NAME", "letters"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile("DEFAULT.CSV").rfind("NAME\r\nAndr\xC3\xA9\r\n", 0), 0u);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), "merge data");

  WriteFile("DEFAULT.CSV", "old rows");
  r = Karvelo({"--format=csv", "--fields=NAME", "letters"});
  EXPECT_EQ(r.status, kExitOutputExists);
  EXPECT_EQ(r.err, "karvelo: DEFAULT.CSV exists; give --force to replace it\n");
  EXPECT_EQ(ReadFile("DEFAULT.CSV"), "old rows");

  Table("big.dbf", dbf::Generated(3, 5000));
  WriteFile("big.cpg", "437");
  plat::InjectWriteFault(20000);
  plat::HeadlessRun run = plat::RunHeadless({"--format=csv", "--fields=F1,F2,F3", "--force", "big"}, KarveloBatch);
  plat::InjectWriteFault(SIZE_MAX);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_NE(run.stdoutText.find("Runtime error 101 at WriteMergeFile.\nDEFAULT.CSV: "), std::string::npos)
      << run.stdoutText;
  EXPECT_EQ(ReadFile("DEFAULT.CSV"), "old rows");

  r = Karvelo({"--format=csv", "--fields=F1", "--force", "big"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile("DEFAULT.CSV").rfind("F1\r\n", 0), 0u);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"DEFAULT.CSV", "DEFAULT.REC", "big.cpg", "big.dbf", "letters.dbf"}));
}

// Tables written by python3-dbf in three code pages, converted to CSV and
// read back by Python's csv module and csvkit, value for value what dbfread
// and python3-dbf read from the tables.
TEST_F(CsvOutput, ReadBackAsTheIndependentReadersReadTheTables) {
  const std::string cmd = "cd '" + dir + "' && COUNTRY=1 " + pydbf::Python() +
                          " '" KARVELO_SOURCE_DIR "/tests/tools/csv_readers.py' '" KARVELO_BINARY "' >report 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << ReadFile("report") << "scripts/deps.sh installs python3-dbf and python3-dbfread";
}

}  // namespace
