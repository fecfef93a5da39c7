// --check on the real binary. Over every table of the test suite (the
// tables of other programs, the fuzzer's seeds and regressions, and the
// hostile tables below) its answer must agree with what a conversion of every
// field does: the open's own code for a table the open refuses, 0 exactly
// for a conversion that finishes and writes a well-formed DEFAULT.REC, and 65
// with a line naming the problem for the rest. Then the report's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/dbf_fixture.h"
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
  };
  return tables;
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
  int clean = 0, refused = 0, halting = 0, breaking = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    tmux::PlainRun check = Karvelo({"--check", name});
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.out.rfind("Table check of ", 0), 0u) << check.out;
    tmux::PlainRun list = Karvelo({"--list-fields", name});
    if (list.status != 0) {
      ++refused;
      EXPECT_EQ(check.status, list.status) << check.out;
      EXPECT_NE(check.out.find("Result:     not opened: error " + std::to_string(list.status) + " ("),
                std::string::npos)
          << check.out;
      continue;
    }
    const std::string fields = AllFields(list.out);
    tmux::PlainRun convert = Karvelo({"--fields=" + fields, "--output=-", name});
    ASSERT_NE(convert.status, 64) << convert.err;
    if (convert.status != 0) {
      ++halting;
      EXPECT_EQ(check.status, 65) << check.out;
      EXPECT_NE(check.out.find("a conversion would halt at record "), std::string::npos) << check.out;
      EXPECT_NE(check.out.find("with error " + std::to_string(convert.status)), std::string::npos) << check.out;
      continue;
    }
    size_t count = 1 + size_t(std::count(fields.begin(), fields.end(), ','));
    if (WellFormed(convert.out, count)) {
      ++clean;
      EXPECT_EQ(check.status, 0) << check.out;
      EXPECT_NE(check.out.find("Result:     converts cleanly\n"), std::string::npos) << check.out;
    } else {
      ++breaking;
      EXPECT_EQ(check.status, 65) << check.out;
      EXPECT_NE(check.out.find("\n  record "), std::string::npos) << check.out;
    }
  }
  // Each outcome was met, so the comparison above covers all four.
  EXPECT_GT(clean, 3);
  EXPECT_GT(refused, 3);
  EXPECT_GT(halting, 2);
  EXPECT_GT(breaking, 4);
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
      {"deleted-and-extra.dbf", 0,
       {"Records:    4 in the header, 6 in the file (2 are not converted)\n", "Deleted:    1 of 4 records\n"}},
      {"no-end-byte.dbf", 0, {"End byte:   none (the file ends after the last record)\n"}},
      {"later-family.dbf", 210,
       {"Layout:     version 30h: Visual FoxPro, not read by KARVELO\n",
        "Result:     not opened: error 210 (Not a dBASE data file): "}},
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

}  // namespace
