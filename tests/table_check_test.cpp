// --check on the real binary. Over every table of the test suite (the
// tables of other programs, the fuzzer's seeds and regressions, and the
// hostile tables below), with and without the conversion's options, its
// answer must agree with what a conversion of every field does: the open's
// own code for a table the open refuses, 0 exactly for a conversion that
// finishes, writes a well-formed DEFAULT.REC (or CSV), converts every record
// the file holds and has nothing to note, and 65 with a line naming the problem for
// the rest. Then the report's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/dbf_fixture.h"
#include "tests/python_dbf.h"
#include "tests/tmux_harness.h"

namespace fs = std::filesystem;

namespace {

class TableCheck : public tmux::EndToEndTest {
 protected:
  TableCheck() : EndToEndTest("table-check") {}
  tmux::PlainRun Karvelo(const std::vector<std::string>& args) {
    std::string cmd = "cd " + tmux::Quote(dir_) + " && exec " + tmux::Quote(KARVELO_BINARY);
    for (const std::string& a : args) cmd += " " + tmux::Quote(a);
    return tmux::RunPlain({"sh", "-c", cmd});
  }
};

// The field names of a --list-fields listing (the name fills columns 1-11).
std::string AllFields(const std::string& listing) {
  std::string names;
  size_t at = 0;
  while (at < listing.size()) {
    size_t end = listing.find('\n', at);
    std::string name = listing.substr(at, 11);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names += (names.empty() ? "" : ",") + name;
    at = end == std::string::npos ? listing.size() : end + 1;
  }
  return names;
}

// A DEFAULT.REC of `fields` fields whose every record block is `fields`
// value lines and an empty line: no NUL or 1Ah byte, every CR in a CR LF,
// a backslash ending every value line but the last, and none before it.
bool WellFormed(const std::string& rec, size_t fields) {
  if (rec.find('\0') != std::string::npos || rec.find('\x1A') != std::string::npos) return false;
  for (size_t i = 0; i < rec.size(); ++i) {
    if (rec[i] == '\r' && (i + 1 == rec.size() || rec[i + 1] != '\n')) return false;
    if (rec[i] == '\n' && (i == 0 || rec[i - 1] != '\r')) return false;
  }
  const std::string marker = "@DATA\r\n\r\n";
  size_t at = rec.find(marker);
  if (at == std::string::npos) return false;
  std::vector<std::string> lines;
  for (size_t p = at + marker.size(); p < rec.size();) {
    size_t end = rec.find("\r\n", p);
    lines.push_back(rec.substr(p, end - p));
    p = end + 2;
  }
  if (lines.size() % (fields + 1) != 0) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t k = i % (fields + 1);
    const bool ends = !l.empty() && l.back() == '\\';
    if (k == fields ? !l.empty() : (k + 1 < fields) != ends) return false;
    if (k + 1 < fields && l.size() >= 2 && l[l.size() - 2] == '\\') return false;
  }
  return true;
}

// A CSV of `fields` fields a row as RFC 4180 has it: each field bare (no
// comma, quote, CR or LF) or quoted (quotes doubled inside), each row ended
// by CR LF; and no NUL or 1Ah byte, at which a reader could stop.
bool WellFormedCsv(const std::string& csv, size_t fields) {
  if (csv.find('\0') != std::string::npos || csv.find('\x1A') != std::string::npos) return false;
  size_t at = 0, field = 1;
  while (at < csv.size()) {
    if (csv[at] == '"') {
      for (++at;; at += 2) {
        at = csv.find('"', at);
        if (at == std::string::npos) return false;
        if (csv.compare(at, 2, "\"\"") != 0) break;
      }
      ++at;
    } else {
      at = std::min(csv.find_first_of(",\"\r\n", at), csv.size());
    }
    if (csv.compare(at, 2, "\r\n") == 0) {
      if (field != fields) return false;
      field = 1;
      at += 2;
    } else if (at < csv.size() && csv[at] == ',') {
      ++field;
      ++at;
    } else {
      return false;
    }
  }
  return !csv.empty() && field == 1;
}

struct Hostile {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
};

dbf::Table Plain(int records) {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 8, 0}, {"NOTE", 'C', 6, 0}, {"N", 'N', 4, 0}};
  for (int i = 1; i <= records; ++i) t.records.push_back({{"R" + std::to_string(i), "x", std::to_string(i)}});
  return t;
}

std::vector<uint8_t> WithValue(const std::string& note, int at = 2) {
  dbf::Table t = Plain(3);
  t.records[size_t(at - 1)].values[1] = note;
  return dbf::Build(t);
}

const std::vector<Hostile>& HostileTables() {
  static const std::vector<Hostile> tables = {
      {"clean.dbf", [] { return dbf::Build(Plain(5)); }},
      {"deleted-and-extra.dbf",
       [] {
         dbf::Table t = Plain(6);
         t.records[1].deleted = true;
         t.recordCount = 4;  // two records past the header's count
         return dbf::Build(t);
       }},
      {"no-end-byte.dbf",
       [] {
         dbf::Table t = Plain(2);
         t.endByte = false;
         return dbf::Build(t);
       }},
      {"later-family.dbf",
       [] {
         auto b = dbf::Build(Plain(1));
         b[0] = 0x30;
         return b;
       }},
      {"bad-type.dbf",
       [] {
         dbf::Table t = Plain(1);
         t.fields[1].type = 'c';
         return dbf::Build(t);
       }},
      {"no-fields.dbf",
       [] {
         dbf::Table t;
         return dbf::Build(t);
       }},
      {"two-missing.dbf",
       [] {
         dbf::Table t = Plain(3);
         t.recordCount = 5;
         t.endByte = false;
         return dbf::Build(t);
       }},
      {"end-byte-where-a-record-is-counted.dbf",
       [] {
         dbf::Table t = Plain(3);
         t.recordCount = 4;
         return dbf::Build(t);
       }},
      {"last-cut.dbf",
       [] {
         dbf::Table t = Plain(3);
         t.endByte = false;
         auto b = dbf::Build(t);
         b.resize(b.size() - 5);
         return b;
       }},
      {"record-1-missing.dbf",
       [] {
         dbf::Table t = Plain(0);
         t.recordCount = 1;
         return dbf::Build(t);
       }},
      {"cr.dbf", [] { return WithValue("a\rb"); }},
      {"lf.dbf", [] { return WithValue("a\nb"); }},
      {"nul.dbf", [] { return WithValue(std::string("a\0b", 3)); }},
      {"eof-byte.dbf", [] { return WithValue("a\x1A" "b"); }},
      {"backslash.dbf", [] { return WithValue("a\\", 3); }},
      {"backslash-in-the-middle.dbf", [] { return WithValue("a\\b"); }},
      // Every record read one byte late: its first byte is the first letter
      // of NAME, and the last one ends on the 1Ah.
      {"header-one-long.dbf",
       [] {
         dbf::Table t = Plain(5);
         t.headerLength = uint16_t(dbf::HeaderLength(t) + 1);
         return dbf::Build(t);
       }},
      {"flag-byte.dbf",
       [] {
         auto b = dbf::Build(Plain(5));
         b[dbf::HeaderLength(Plain(5)) + 2 * dbf::RecordLength(Plain(5))] = 'X';
         return b;
       }},
      // Values only --values writes: a number of NUL bytes, a date that is
      // none, a logical that is no letter of one.
      {"values.dbf",
       [] {
         dbf::Table t;
         t.fields = {{"N", 'N', 4, 0}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
         t.records = {{{"12", "19910304", "T"}}, {{std::string(4, '\0'), "20231340", "x"}}, {{"****", "", "?"}}};
         return dbf::Build(t);
       }},
  };
  return tables;
}

// What the file's own bytes say a conversion loses without a word: whole
// records after the header's count that start with a blank or "*", or a
// record the header counts whose first byte is neither (a damaged record,
// or every record read from the wrong byte).
bool LosesRecordsSilently(const std::vector<uint8_t>& b) {
  if (b.size() < 12) return false;
  const bool v2 = b[0] == 0x02;
  const uint64_t count =
      v2 ? uint64_t(b[1] | b[2] << 8) : uint64_t(b[4] | b[5] << 8 | b[6] << 16) | uint64_t(b[7]) << 24;
  const uint64_t header = v2 ? 521 : uint64_t(b[8] | b[9] << 8);
  const uint64_t length = v2 ? uint64_t(b[6] | b[7] << 8) : uint64_t(b[10] | b[11] << 8);
  if (length == 0) return false;
  auto whole = [&](uint64_t k) { return header + (k + 1) * length <= b.size(); };
  auto flag = [&](uint64_t k) { return b[header + k * length] == ' ' || b[header + k * length] == '*'; };
  uint64_t k = 0;
  for (; k < count && whole(k); ++k)
    if (!flag(k)) return true;
  return k == count && whole(k) && flag(k);
}

// A note of the conversion saying that something was not written as asked.
bool NotesALoss(const std::string& err) {
  for (const char* loss :
       {"no equivalent", "not valid in code page", "unreadable value", "holds no code page name", "is not known",
        "memo text"})
    if (err.find(loss) != std::string::npos) return true;
  return false;
}

TEST_F(TableCheck, AgreesWithTheConversionOnEveryTableOfTheSuite) {
  std::vector<std::string> names;
  for (const Hostile& h : HostileTables()) {
    dbf::WriteBytes(dir_ + "/" + h.name, h.bytes());
    names.push_back(h.name);
  }
  const std::string source = KARVELO_SOURCE_DIR;
  for (const char* folder : {"/tests/data", "/tests/fuzz/corpus", "/tests/fuzz/regressions"}) {
    for (const auto& e : fs::directory_iterator(source + folder)) {
      if (!e.is_regular_file() || e.path().extension() == ".md") continue;
      std::string name = std::string(folder).substr(7) + "-" + e.path().filename().string();
      for (char& c : name)
        if (c == '/') c = '-';
      fs::copy_file(e.path(), dir_ + "/" + name);
      names.push_back(name);
    }
  }
  // The check of each set of options against a conversion with the same.
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"--values"}, {"--values", "--codepage=auto"}, {"--skip-deleted"}, {"--format=csv"}};
  int clean = 0, refused = 0, halting = 0, breaking = 0, losing = 0, csvClean = 0;
  for (const std::string& name : names) {
    const bool loses = LosesRecordsSilently(dbf::ReadBytes(dir_ + "/" + name));
    for (const std::vector<std::string>& options : optionSets) {
      std::string given;
      for (const std::string& o : options) given += " " + o;
      SCOPED_TRACE(name + given);
      // With the same options, which open the later families too when they
      // write values (--values, --format=csv).
      std::vector<std::string> listing = {"--list-fields"};
      listing.insert(listing.end(), options.begin(), options.end());
      listing.push_back(name);
      tmux::PlainRun list = Karvelo(listing);
      const std::string fields = AllFields(list.out);
      std::vector<std::string> args = {"--check"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(name);
      tmux::PlainRun check = Karvelo(args);
      EXPECT_EQ(check.err, "");
      EXPECT_EQ(check.out.rfind("Table check of ", 0), 0u) << check.out;
      if (list.status != 0) {
        ++refused;
        EXPECT_EQ(check.status, list.status) << check.out;
        EXPECT_NE(check.out.find("Result:     not opened: error " + std::to_string(list.status) + " ("),
                  std::string::npos)
            << check.out;
        continue;
      }
      args = {"--fields=" + fields, "--output=-"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(name);
      tmux::PlainRun convert = Karvelo(args);
      ASSERT_NE(convert.status, 64) << convert.err;
      if (convert.status != 0) {
        ++halting;
        EXPECT_EQ(check.status, 65) << check.out;
        EXPECT_NE(check.out.find("a conversion would halt at record "), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("with error " + std::to_string(convert.status)), std::string::npos) << check.out;
        continue;
      }
      size_t count = 1 + size_t(std::count(fields.begin(), fields.end(), ','));
      const bool csv = options == std::vector<std::string>{"--format=csv"};
      const bool wellFormed = csv ? WellFormedCsv(convert.out, count) : WellFormed(convert.out, count);
      if (wellFormed && !loses && !NotesALoss(convert.err)) {
        ++clean;
        csvClean += int(csv);
        EXPECT_EQ(check.status, 0) << check.out << convert.err;
        EXPECT_NE(check.out.find("Result:     converts cleanly\n"), std::string::npos) << check.out;
        continue;
      }
      EXPECT_EQ(check.status, 65) << check.out << convert.err;
      EXPECT_EQ(check.out.find("Result:     converts cleanly\n"), std::string::npos) << check.out;
      if (!wellFormed) {
        ++breaking;
        const char* listed = csv ? " could stop a CSV reader:\n  record " : " would break a line of DEFAULT.REC:\n  record ";
        EXPECT_NE(check.out.find(listed), std::string::npos) << check.out;
      }
      if (loses) {
        ++losing;
        EXPECT_TRUE(check.out.find("would not be converted") != std::string::npos ||
                    check.out.find("with neither a blank nor *") != std::string::npos)
            << check.out;
      }
    }
  }
  // Each outcome was met, so the comparison above covers all of them.
  EXPECT_GT(clean, 12);
  EXPECT_GT(refused, 12);
  EXPECT_GT(halting, 8);
  EXPECT_GT(breaking, 16);
  EXPECT_GT(losing, 8);
  EXPECT_GT(csvClean, 6);
}

TEST_F(TableCheck, ReportNamesLayoutRecordsCodePageAndEachProblem) {
  for (const Hostile& h : HostileTables()) dbf::WriteBytes(dir_ + "/" + h.name, h.bytes());
  const struct {
    const char* table;
    int code;
    std::vector<std::string> lines;
  } cases[] = {
      {"clean.dbf", 0,
       {"Layout:     version 03h: version 3 (dBASE III and later), no memo file\n",
        "Header:     129 bytes, record length 19, 3 fields\n", "Records:    5 in the header, 5 in the file\n",
        "End byte:   1Ah right after the last record\n", "Deleted:    0 of 5 records\n",
        "Code page:  none named (language driver 00h)\n",
        "Values:     none that would break a line of DEFAULT.REC\n", "Result:     converts cleanly\n"}},
      {"deleted-and-extra.dbf", 65,
       {"Records:    4 in the header, 6 in the file (2 are not converted)\n",
        "Deleted:    1 of 4 records (--skip-deleted leaves them out)\n",
        "Result:     2 records after the header's count would not be converted\n"}},
      {"header-one-long.dbf", 65,
       {"Header:     130 bytes, record length 19, 3 fields\n",
        "Flag bytes: 5 of 5 records start with neither a blank nor *:\n  record 1: 52h\n",
        "  record 5: 52h\n  the header length looks wrong: records start at byte 130, the field list ends with 0Dh "
        "at byte 128\n",
        "Result:     the header length looks wrong: records start at byte 130, the field list ends with 0Dh at byte "
        "128\n"}},
      {"flag-byte.dbf", 65,
       {"Flag bytes: 1 of 5 records start with neither a blank nor *:\n  record 3: 58h\nCode page:",
        "Result:     1 record starts with neither a blank nor *\n"}},
      // Without --values the type words stand for those values.
      {"values.dbf", 0, {"Result:     converts cleanly\n"}},
      {"no-end-byte.dbf", 0, {"End byte:   none (the file ends after the last record)\n"}},
      {"later-family.dbf", 210,
       {"Layout:     version 30h: Visual FoxPro, read with --values\n",
        "Result:     not opened: error 210 (Not a dBASE data file): ",
        "is not a dBASE database. Version 30h: Visual FoxPro; karvelo --values reads it.\n"}},
      {"two-missing.dbf", 65,
       {"Records:    5 in the header, 3 in the file; record 4 is missing\n",
        "Result:     a conversion would halt at record 4 with error 213 (End of file found unexpectedly)\n"}},
      {"end-byte-where-a-record-is-counted.dbf", 65,
       {"End byte:   1Ah right after record 3\n", "record 4 is missing\n"}},
      {"last-cut.dbf", 65, {"Records:    3 in the header, 2 in the file; record 3 is cut short\n"}},
      {"cr.dbf", 65,
       {"Values:     1 value would break a line of DEFAULT.REC:\n",
        "  record 2, field NOTE: holds a carriage return (0Dh)\n",
        "Result:     DEFAULT.REC would hold broken lines\n"}},
      {"lf.dbf", 65, {"  record 2, field NOTE: holds a line feed (0Ah)\n"}},
      {"nul.dbf", 65, {"  record 2, field NOTE: holds a NUL byte (00h)\n"}},
      {"eof-byte.dbf", 65, {"  record 2, field NOTE: holds an end-of-file byte (1Ah)\n"}},
      {"backslash.dbf", 65, {"  record 3, field NOTE: ends in a backslash\n"}},
      {"backslash-in-the-middle.dbf", 0, {"Result:     converts cleanly\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    tmux::PlainRun r = Karvelo({"--check", c.table});
    EXPECT_EQ(r.status, c.code) << r.out;
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
}

// The first 20 problems are named, then how many more; the code page comes
// from a .cpg file beside the table before the language-driver byte; no
// file is written.
TEST_F(TableCheck, TwentyProblemsThenACountAndTheCodePageFile) {
  dbf::Table t = Plain(30);
  for (auto& r : t.records) r.values[1] = "a\nb";
  std::vector<uint8_t> b = dbf::Build(t);
  b[29] = 0x57;
  dbf::WriteBytes(dir_ + "/many.dbf", b);
  tmux::PlainRun r = Karvelo({"--check", "many"});
  EXPECT_EQ(r.status, 65);
  EXPECT_NE(r.out.find("Values:     30 values would break a line of DEFAULT.REC:\n"), std::string::npos);
  EXPECT_NE(r.out.find("  record 20, field NOTE: holds a line feed (0Ah)\n  and 10 more\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("record 21,"), std::string::npos);
  EXPECT_NE(r.out.find("Code page:  1252 (language driver 57h)\n"), std::string::npos) << r.out;
  dbf::WriteBytes(dir_ + "/MANY.CPG", std::vector<uint8_t>{'U', 'T', 'F', '-', '8', '\r', '\n'});
  r = Karvelo({"--check", "many"});
  EXPECT_NE(r.out.find("Code page:  UTF-8 (MANY.CPG)\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ + "/DEFAULT.REC"));
}

// A table of many read blocks (the check reads 256 KiB at a time): the
// problems in a later block, the records after the header's count up to a
// record that is none, and the bytes after it.
TEST_F(TableCheck, ProblemsPastTheFirstReadBlockAndBytesAfterTheRecords) {
  dbf::Table t = Plain(20000);  // 19 bytes a record: 380 KB
  t.records[14000].values[1] = "a\rb";
  t.records[19998].values[1] = "x\\";
  t.recordCount = 19990;
  t.endByte = false;
  std::vector<uint8_t> b = dbf::Build(t);
  b[dbf::HeaderLength(t) + 17000 * dbf::RecordLength(t)] = 'X';
  // After the count, ten whole records (one of them ends in a backslash,
  // which no conversion writes), then four bytes, the first 1Ah.
  for (uint8_t c : {uint8_t{0x1A}, uint8_t{'R'}, uint8_t{'1'}, uint8_t{0x1A}}) b.push_back(c);
  dbf::WriteBytes(dir_ + "/big.dbf", b);
  tmux::PlainRun r = Karvelo({"--check", "big"});
  EXPECT_EQ(r.status, 65);
  for (const char* line :
       {"Records:    19990 in the header, 20000 in the file (10 are not converted)\n",
        "End byte:   1Ah after the last record, then 3 more bytes\n",
        "Flag bytes: 1 of 19990 records start with neither a blank nor *:\n  record 17001: 58h\n",
        "Values:     1 value would break a line of DEFAULT.REC:\n  record 14001, field NOTE: holds a carriage return "
        "(0Dh)\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

// With --values and --codepage the values are checked as those options
// write them: the bytes --values writes for N, D and L fields can break a
// line too, and every value written as stored and every character written
// as "?" is named. --skip-deleted leaves the deleted records' values out.
TEST_F(TableCheck, WithTheOptionsTheValuesAreCheckedAsTheyWouldBeWritten) {
  for (const Hostile& h : HostileTables()) dbf::WriteBytes(dir_ + "/" + h.name, h.bytes());
  dbf::Table t;
  t.fields = {{"NAME", 'C', 12, 0}};
  t.records = {{{"caf\xE9 \x80"}}, {{"Ab\xE2\x82"}}, {{"x\ny"}, true}};
  dbf::WriteTable(dir_ + "/text.dbf", t);
  const struct {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> lines;
  } cases[] = {
      {{"--values", "values.dbf"},
       65,
       {"Values:     1 value would break a line of DEFAULT.REC:\n  record 2, field N: holds a NUL byte (00h)\n",
        "As stored:  3 values --values cannot read would be written as stored:\n"
        "  record 2, field N: not a number: \"\\x00\\x00\\x00\\x00\"\n"
        "  record 2, field BORN: not a calendar date: \"20231340\"\n"
        "  record 2, field OK: not a logical letter: \"x\"\n",
        "Result:     DEFAULT.REC would hold broken lines; 3 values would be written as stored\n"}},
      {{"--values", "clean.dbf"}, 0, {"As stored:  none; --values reads every number, date and logical\n"}},
      // Without the option the report has no such lines.
      {{"clean.dbf"}, 0, {"Values:     none that would break a line of DEFAULT.REC\nResult:"}},
      {{"--codepage=1252", "text.dbf"},
       65,
       {"Recoding:   from 1252 to 437: 2 characters without an equivalent in code page 437, written as ?:\n"
        "  record 1, field NAME: 1 character without an equivalent in code page 437\n"
        "  record 2, field NAME: 1 character without an equivalent in code page 437\n",
        "Result:     DEFAULT.REC would hold broken lines; 2 characters without an equivalent in code page 437\n"}},
      {{"--codepage=UTF-8", "--skip-deleted", "text.dbf"},
       65,
       {"Deleted:    1 of 3 records, left out by --skip-deleted\n",
        "Values:     none that would break a line of DEFAULT.REC\n",
        "  record 1, field NAME: 2 sequences of bytes not valid in code page UTF-8\n"
        "  record 2, field NAME: 1 sequence of bytes not valid in code page UTF-8\n"}},
      {{"--codepage=auto", "clean.dbf"},
       0,
       {"Recoding:   none: the table names no code page; its bytes are written as stored\n"}},
      // CSV's quotes hold line breaks, and a backslash marks nothing there;
      // its text is UTF-8, read as 437 from a table that names no code page.
      {{"--format=csv", "cr.dbf"},
       0,
       {"Values:     none that could stop a CSV reader\n",
        "As stored:  none; --values reads every number, date and logical\n"
        "Recoding:   from 437 to UTF-8: every character has an equivalent\nResult:     converts cleanly\n"}},
      {{"--format=csv", "--codepage=1252", "backslash.dbf"}, 0, {"Recoding:   from 1252 to UTF-8: every"}},
      {{"--format=csv", "nul.dbf"},
       65,
       {"Values:     1 value could stop a CSV reader:\n  record 2, field NOTE: holds a NUL byte (00h)\n",
        "Result:     the CSV would hold bytes that could stop a reader\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    tmux::PlainRun r = Karvelo(args);
    EXPECT_EQ(r.status, c.code) << r.out;
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
}

// With --values the report names the field types and the memo file it
// would read, with its layout and block size, and each memo that cannot be
// read (its file missing, a block beyond its end) or would end in a
// backslash is a problem with its record and field; without --values the
// report is as it was.
TEST_F(TableCheck, WithValuesTheMemoFileAndEveryMemoThatCannotBeReadAreNamed) {
  dbf::Table t;
  t.version = 0xF5;
  t.fields = {{"NAME", 'C', 4, 0}, {"RATE", 'F', 6, 2}, {"NOTE", 'M', 10, 0}, {"PIC", 'P', 10, 0}};
  t.records = {{{"one", "1.5", "8", ""}}, {{"two", "", "9", ""}}, {{"tri", "", "99", ""}}, {{"for", "", "", ""}}};
  dbf::WriteTable(dir_ + "/notes.dbf", t);
  dbf::WriteBytes(dir_ + "/notes.fpt",
                  [] {
                    const std::string b = dbf::MemoFileBytes(
                        dbf::FoxProMemoHeader(64), 64,
                        {{8, dbf::FoxProMemoBlock(1, "fine")}, {9, dbf::FoxProMemoBlock(1, "ends in \\\r\n")}});
                    return std::vector<uint8_t>(b.begin(), b.end());
                  }());
  tmux::PlainRun r = Karvelo({"--check", "--values", "notes"});
  EXPECT_EQ(r.status, 65) << r.out;
  for (const char* line :
       {"Layout:     version F5h: FoxPro 2 with a memo file\n"
        "Header:     161 bytes, record length 31, 4 fields\n"
        "Types:      1 Character, 1 Float, 1 Memo, 1 Picture\n"
        "Memo file:  notes.fpt: FoxPro layout, 64-byte blocks\n",
        "Values:     1 value would break a line of DEFAULT.REC:\n  record 2, field NOTE: ends in a backslash\n",
        "Memo texts: 1 memo text cannot be read whole:\n  record 3, field NOTE: block beyond its end\n",
        "Result:     DEFAULT.REC would hold broken lines; 1 memo text cannot be read whole\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  fs::remove(dir_ + "/notes.fpt");
  r = Karvelo({"--check", "--values", "notes"});
  EXPECT_EQ(r.status, 65) << r.out;
  for (const char* line : {"Memo file:  notes.fpt: missing\n",
                           "Memo texts: 3 memo texts cannot be read whole:\n  record 1, field NOTE: missing memo file\n"
                           "  record 2, field NOTE: missing memo file\n  record 3, field NOTE: missing memo file\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  // Without --values: refused as a later family, as a conversion would be.
  r = Karvelo({"--check", "notes"});
  EXPECT_EQ(r.status, 210) << r.out;
  EXPECT_NE(r.out.find("Layout:     version F5h: FoxPro 2 with a memo file, read with --values\n"), std::string::npos)
      << r.out;
}

// A .cpg file that names no code page, or one iconv does not know, is named
// as such, and is a problem when --codepage=auto would meet it; a dBASE II
// table has no language-driver byte, whatever its offset 29 holds.
TEST_F(TableCheck, CodePageFilesThatNameNoneAndDbaseTwoTables) {
  dbf::WriteBytes(dir_ + "/t.dbf", dbf::Build(Plain(2)));
  const struct {
    std::vector<uint8_t> cpg;
    std::string line, problem;
  } cases[] = {
      {{0, 1, 2, 0xFF, 'x'}, "Code page:  not a code page name (t.cpg)\n", "t.cpg holds no code page name"},
      {{'K', 'L', 'I', 'N', 'G', 'O', 'N', '\n'},
       "Code page:  KLINGON (t.cpg): not a code page iconv knows\n",
       "the code page KLINGON (t.cpg) is not known"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    dbf::WriteBytes(dir_ + "/t.cpg", c.cpg);
    tmux::PlainRun r = Karvelo({"--check", "t"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    r = Karvelo({"--check", "--codepage=auto", "t"});
    EXPECT_EQ(r.status, 65) << r.out;
    EXPECT_NE(r.out.find("Result:     " + c.problem + "\n"), std::string::npos) << r.out;
  }
  fs::remove(dir_ + "/t.cpg");
  fs::create_symlink("/dev/zero", dir_ + "/t.cpg");
  tmux::PlainRun r = Karvelo({"--check", "t"});
  EXPECT_NE(r.out.find("Code page:  not a code page name (t.cpg)\n"), std::string::npos) << r.out;

  dbf::Table two;
  two.version = 0x02;
  two.fields = {{"NAME", 'C', 8, 0}, {"SALESW", 'C', 4, 0}};
  two.records = {{{"\x8Erger", "x"}}};
  dbf::WriteTable(dir_ + "/d2.dbf", two);
  r = Karvelo({"--check", "--codepage=auto", "d2"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Code page:  none named (a dBASE II table has no language-driver byte)\n"), std::string::npos)
      << r.out;
}

// Sound tables of python3-dbf, GDAL and shapelib convert cleanly, with the
// options too where every character has its place in code page 437.
TEST_F(TableCheck, SoundTablesOfOtherProgramsGiveZero) {
  ASSERT_TRUE(pydbf::RunScript(dir_, tmux::Quote(std::string(KARVELO_SOURCE_DIR) + "/tests/tools/foreign_tables.py") +
                                         " 2>/dev/null"))
      << "scripts/deps.sh installs python3-dbf, gdal-bin and shapelib";
  for (const char* table : {"p850", "g1252", "g850", "s1252"}) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--values"},
                                                    std::vector<std::string>{"--skip-deleted"}}) {
      SCOPED_TRACE(std::string(table) + (options.empty() ? "" : " " + options[0]));
      std::vector<std::string> args = {"--check"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(table);
      tmux::PlainRun r = Karvelo(args);
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("Result:     converts cleanly\n"), std::string::npos) << r.out;
    }
  }
  for (const char* table : {"g1252", "g850"}) {
    tmux::PlainRun r = Karvelo({"--check", "--values", "--codepage=auto", table});
    EXPECT_EQ(r.status, 0) << r.out;
  }
  // python3-dbf's table with values that are none, in the header's count.
  tmux::PlainRun r = Karvelo({"--check", "--values", "p1252"});
  EXPECT_EQ(r.status, 65) << r.out;
  EXPECT_NE(r.out.find("As stored:  6 values --values cannot read would be written as stored:\n"), std::string::npos)
      << r.out;
}

}  // namespace
