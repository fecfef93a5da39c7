// The later families with --values, in both ways of use: tables and memo
// files written by python3-dbf (dBASE III with .dbt, FoxPro 2 and Visual
// FoxPro with .fpt, the types I, B, Y, T, F, nullable fields) against what
// its own reader gives (tests/tools/later_families.py), dbfread's Visual
// FoxPro table with and without its memo file against python3-dbf's reader,
// and what no Debian tool writes, byte by byte from the layouts: a dBASE IV
// table and its .DBT with a memo over two blocks, a Visual FoxPro table
// whose null flags follow Visual FoxPro's own order, with the types
// python3-dbf does not write (V, +, O, @ and the words of G, P, W, Q).
// Without --values each later family is refused with 210, its second line
// naming it.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app_run.h"
#include "tests/python_dbf.h"
#include "tests/tmux_harness.h"

namespace {

using namespace apptest;

// The python3-dbf tables and the DEFAULT.REC of all their fields.
const struct {
  const char* table;
  const char* fields;
} kWritten[] = {
    {"db3", "NAME,AMOUNT,BORN,OK,NOTE"},
    {"fp", "NAME,RATE,NOTE,PIC"},
    {"vfp", "AMT,BORN,NAME,QTY,PRICE,COST,SEEN,RATE,NOTE,OK"},
};

class LaterFamilies : public AppRun {
 protected:
  void SetUp() override {
    AppRun::SetUp();
    const std::string cmd = "cd '" + dir + "' && " + pydbf::Python() +
                            " '" KARVELO_SOURCE_DIR "/tests/tools/later_families.py'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << pydbf::kMissing;
  }
  tmux::PlainRun Batch(const std::vector<std::string>& args) {
    std::string cmd = "cd '" + dir + "' && exec '" KARVELO_BINARY "'";
    for (const std::string& a : args) cmd += " " + tmux::Quote(a);
    return tmux::RunPlain({"sh", "-c", cmd}, "/dev/null", {"COUNTRY=1"});
  }
};

TEST_F(LaterFamilies, TablesOfPythonDbfConvertToWhatItsReaderGives) {
  for (const auto& w : kWritten) {
    SCOPED_TRACE(w.table);
    tmux::PlainRun r = Batch({"--values", std::string("--fields=") + w.fields, "--output=-", w.table});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ReadFile(std::string(w.table) + ".values.rec"));
    EXPECT_EQ(r.err, "");
  }
  // Memo texts are recoded as character values are.
  tmux::PlainRun r = Batch({"--values", "--codepage=1252", std::string("--fields=") + kWritten[2].fields,
                            "--output=-", "vfp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ReadFile("vfp.values-437.rec"));
  EXPECT_EQ(r.err, "");
}

// Without --values: the later families are refused as before, with a
// second line that names them (python3-dbf's tables, dbfread's with and
// without its memo file, a dBASE IV one); the dBASE III table opens and
// writes MEMO.
TEST_F(LaterFamilies, WithoutValuesTheyAreRefusedWithALineNamingTheFamily) {
  CopyData("dbfread-memotest.dbf", "memotest.dbf");
  CopyData("dbfread-memotest.FPT", "memotest.FPT");
  CopyData("dbfread-no_memofile.dbf", "nomemo.dbf");
  dbf::Table iv;
  iv.version = 0x8B;
  iv.fields = {{"NAME", 'C', 4, 0}, {"NOTES", 'M', 10, 0}};
  iv.records = {{{"one", ""}}};
  Table("d4.dbf", iv);
  const struct {
    const char* table;
    const char* family;
  } refused[] = {{"fp", "Version F5h: FoxPro 2 with a memo file"},
                 {"vfp", "Version 30h: Visual FoxPro"},
                 {"memotest", "Version 30h: Visual FoxPro"},
                 {"nomemo", "Version 30h: Visual FoxPro"},
                 {"d4", "Version 8Bh: dBASE IV with a memo file"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.table);
    for (const char* way : {"--fields=NAME", "--list-fields"}) {
      tmux::PlainRun r = Batch({way, c.table});
      EXPECT_EQ(r.status, 210);
      EXPECT_EQ(r.err, std::string("Error # 210 (Not a dBASE data file)\n") + c.table +
                           ".dbf is not a dBASE database.\n" + c.family + "; karvelo --values reads it.\n");
    }
    auto run = Run({c.table}, {});
    EXPECT_EQ(run.exitCode, 210);
    EXPECT_EQ(plat::ScreenRow(5), std::string(c.family) + "; karvelo --values reads it.") << Screen();
    EXPECT_FALSE(Exists("DEFAULT.REC"));
  }
  tmux::PlainRun r = Batch({"--fields=NAME,NOTE", "--output=-", "db3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("@DATA\r\n\r\nAnn\\\r\nMEMO\r\n\r\nBo\\\r\nMEMO\r\n"), std::string::npos) << r.out;
}

// dbfread's Visual FoxPro table converts to the memo texts python3-dbf's
// reader finds; the same table without its memo file converts too, every
// memo an empty line, and the note names the file that is missing.
TEST_F(LaterFamilies, DbfreadsTableWithAndWithoutItsMemoFile) {
  CopyData("dbfread-memotest.dbf", "memotest.dbf");
  CopyData("dbfread-memotest.FPT", "memotest.FPT");
  CopyData("dbfread-no_memofile.dbf", "nomemo.dbf");
  // python3-dbf looks for the memo file in small letters.
  WriteFile("expect.py",
            "import dbf, shutil\n"
            "shutil.copy('memotest.dbf', 'py.dbf'); shutil.copy('memotest.FPT', 'py.fpt')\n"
            "for table, out, memos in (('py', 'memotest.rec', True), ('nomemo', 'nomemo.rec', False)):\n"
            "    t = dbf.Table(table + '.dbf', ignore_memos=not memos); t.open()\n"
            "    rec = b'@TEMPLATE{\\r\\n<NAME>\\\\\\r\\n<BIRTHDATE>\\\\\\r\\n<MEMO>}\\r\\n\\r\\n@DATA\\r\\n\\r\\n'\n"
            "    for r in t:\n"
            "        d = r.birthdate\n"
            "        rec += ('%s\\\\\\r\\n%02d/%02d/%04d\\\\\\r\\n%s\\r\\n\\r\\n' % (r.name.rstrip(), d.month, d.day,\n"
            "                d.year, r.memo if memos else '')).encode('ascii')\n"
            "    open(out, 'wb').write(rec)\n");
  ASSERT_TRUE(pydbf::RunScript(dir, "expect.py")) << pydbf::kMissing;
  tmux::PlainRun r = Batch({"--values", "--fields=NAME,BIRTHDATE,MEMO", "--output=-", "memotest"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ReadFile("memotest.rec"));
  EXPECT_NE(r.out.find("\r\nAlice memo\r\n"), std::string::npos);
  EXPECT_EQ(r.err, "");
  r = Batch({"--values", "--fields=NAME,BIRTHDATE,MEMO", "--output=-", "nomemo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ReadFile("nomemo.rec"));
  EXPECT_EQ(r.err,
            "karvelo: 3 memo texts were written as empty lines: nomemo.fpt is missing\n");
}

// A dBASE IV table with memo (8Bh) and its .DBT, from the layout: 512-byte
// blocks, the first memo over two of them; F values as N values; the
// binary memo B and the general field G write their words; a block number
// of blanks or 0 is an empty line. A 03h table with an F field (dBASE IV
// writes 03h when there is no memo) opens with --values only.
TEST_F(LaterFamilies, DbaseFourTableAndItsMemoFileWrittenFromTheLayout) {
  dbf::Table t;
  t.version = 0x8B;
  t.fields = {{"NAME", 'C', 6, 0}, {"RATE", 'F', 10, 4}, {"NOTES", 'M', 10, 0}, {"DATA", 'B', 10, 0},
              {"OLE", 'G', 10, 0}};
  t.records = {{{"one", "   -1.2500", "1", "3", "4"}}, {{"two", "", "3", "", ""}}, {{"three", "1e3", "", "0", ""}},
               {{"four", "", "0", "", ""}}};
  Table("d4.dbf", t);
  const std::string first = std::string(500, 'A') + "\r\n" + std::string(100, 'B') + "\r\nend";
  WriteFile("D4.DBT", dbf::MemoFileBytes(dbf::Dbase4MemoHeader(512), 512,
                                         {{1, dbf::Dbase4MemoBlock(first)}, {3, dbf::Dbase4MemoBlock("short ")}}));
  tmux::PlainRun r = Batch({"--values", "--fields=NAME,RATE,NOTES,DATA,OLE", "--output=-", "d4"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string block = "BINARY\\\r\nGENERAL\r\n\r\n";
  EXPECT_EQ(r.out, "@TEMPLATE{\r\n<NAME>\\\r\n<RATE>\\\r\n<NOTES>\\\r\n<DATA>\\\r\n<OLE>}\r\n\r\n@DATA\r\n\r\n"
                   "one\\\r\n-1.2500\\\r\n" + std::string(500, 'A') + " " + std::string(100, 'B') + " end\\\r\n" +
                       block + "two\\\r\n\\\r\nshort\\\r\n" + block + "three\\\r\n1e3\\\r\n\\\r\n" + block +
                       "four\\\r\n\\\r\n\\\r\n" + block);
  EXPECT_EQ(r.err, "");
  tmux::PlainRun list = Batch({"--list-fields", "--values", "d4"});
  EXPECT_EQ(list.out,
            "NAME       Character   6   0\nRATE       Float      10   4\nNOTES      Memo       10   0\n"
            "DATA       Binary     10   0\nOLE        General    10   0\n");

  dbf::Table iii;
  iii.fields = {{"RATE", 'F', 6, 2}};
  iii.records = {{{"  1.50"}}};
  Table("f.dbf", iii);
  r = Batch({"--fields=RATE", "--output=-", "f"});
  EXPECT_EQ(r.status, 211);
  r = Batch({"--values", "--fields=RATE", "--output=-", "f"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "@TEMPLATE{\r\n<RATE>}\r\n\r\n@DATA\r\n\r\n1.50\r\n\r\n");
}

std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i) & 0xFF);
  return s;
}
std::string Double(double v) { return Le(std::bit_cast<uint64_t>(v), 8); }
// T and @: a Julian day and the milliseconds of the day.
std::string Stamp(uint32_t julianDay, uint32_t ms) { return Le(julianDay, 4) + Le(ms, 4); }

// Visual FoxPro counts the bits of _NullFlags over the fields that take
// one, in field order: a V field's length bit, then its null bit, then the
// next nullable field's. Byte by byte (32h), with the null flags last as
// Visual FoxPro puts them.
TEST_F(LaterFamilies, VisualFoxProNullFlagsAndTheTypesPythonDbfDoesNotWrite) {
  constexpr uint8_t kNullable = dbf::kNullableField, kSystem = dbf::kSystemField;
  dbf::Table t;
  t.version = 0x32;
  t.fields = {{"NAME", 'C', 5, 0},       {"NOTE", 'V', 8, 0, kNullable}, {"QTY", 'I', 4, 0, kNullable},
              {"AT", 'T', 8, 0},         {"STAMP", '@', 8, 0},           {"NO", '+', 4, 0},
              {"SIZE", 'O', 8, 0},       {"PIC", 'P', 4, 0},             {"BLOB", 'W', 4, 0},
              {"RAW", 'Q', 4, 0},        {"PRICE", 'B', 8, 2},           {"_NullFlags", '0', 1, 0, kSystem}};
  const std::string none(4, '\0');
  t.records = {
      // Everything there: the V value fills its field (no length bit).
      {{"Ann", "abcdefgh", Le(5, 4), Stamp(2448320, 47109999), Stamp(2451545, 0), Le(1, 4), Double(2.5), none,
        none, "\x01\x02\x03\x04", Double(0.5), std::string(1, '\x00')}},
      // A shorter V value (length bit 0, its length in the last byte), QTY null (bit 2).
      {{"Bo", std::string("ab  \0\0\0\x02", 8), Le(0xFFFFFFF4, 4), Stamp(0, 0), std::string(8, ' '), Le(2, 4),
        Double(-1e-7), none, none, none, Double(3), std::string(1, '\x05')}},
      // NOTE null (bit 1); a time of day past midnight and a NaN are no values.
      {{"Cy", "zzzzzzzz", Le(3, 4), Stamp(2451545, 86400000), Stamp(2451545, 1000), Le(3, 4),
        Le(0x7FF8000000000000u, 8), none, none, none, Double(-2.25), std::string(1, '\x02')}},
  };
  Table("vfp9.dbf", t);
  const std::string fields = "NAME,NOTE,QTY,AT,STAMP,NO,SIZE,PIC,BLOB,RAW";
  tmux::PlainRun r = Batch({"--values", "--fields=" + fields, "--output=-", "vfp9"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string words = "PICTURE\\\r\nBLOB\\\r\nVARBINARY\r\n\r\n";
  EXPECT_EQ(r.out, "@TEMPLATE{\r\n<NAME>\\\r\n<NOTE>\\\r\n<QTY>\\\r\n<AT>\\\r\n<STAMP>\\\r\n<NO>\\\r\n<SIZE>\\\r\n"
                   "<PIC>\\\r\n<BLOB>\\\r\n<RAW>}\r\n\r\n@DATA\r\n\r\n"
                   "Ann\\\r\nabcdefgh\\\r\n5\\\r\n03/04/1991 13:05:09\\\r\n01/01/2000 00:00:00\\\r\n1\\\r\n2.5\\\r\n" +
                       words + "Bo\\\r\nab\\\r\n\\\r\n\\\r\n\\\r\n2\\\r\n-1e-07\\\r\n" + words +
                       "Cy\\\r\n\\\r\n3\\\r\n\\\r\n01/01/2000 00:00:01\\\r\n3\\\r\n\\\r\n" + words);
  EXPECT_EQ(r.err, "karvelo: 2 unreadable values were written as empty lines (first: record 3, field AT)\n");
  // _NullFlags is not a field of the list, nor of the template.
  tmux::PlainRun list = Batch({"--list-fields", "--values", "vfp9"});
  EXPECT_EQ(list.out.find("_NullFlags"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("NOTE       Varchar     8   0\nQTY        Integer     4   0\n"
                          "AT         DateTime    8   0\nSTAMP      Timestamp   8   0\n"
                          "NO         Autoinc     4   0\nSIZE       Double      8   0\n"
                          "PIC        Picture     4   0\nBLOB       Blob        4   0\nRAW        Varbinary   4   0\n"),
            std::string::npos)
      << list.out;
  EXPECT_EQ(Batch({"--fields=_NullFlags", "--values", "--output=-", "vfp9"}).status, 64);
  // B and O are both doubles: one type of the report, two fields.
  tmux::PlainRun check = Batch({"--check", "--values", "vfp9"});
  EXPECT_NE(check.out.find("Types:      1 Character, 1 Varchar, 1 Integer, 1 DateTime, 1 Timestamp,\n"
                           "            1 Autoinc, 2 Double, 1 Picture, 1 Blob, 1 Varbinary,\n"),
            std::string::npos)
      << check.out;
}

// The full-screen program: every field tagged in table order gives what
// the independent reader gives (python3-dbf's tables, dbfread's), and the
// missing memo file's note stands above the viewer's question.
TEST_F(LaterFamilies, FullScreenProgramWritesMemoTextsAndNotesAMissingMemoFile) {
  plat::SetEnv("COUNTRY", "1");
  CopyData("dbfread-memotest.dbf", "memotest.dbf");
  CopyData("dbfread-memotest.FPT", "memotest.FPT");
  // dbfread's table as batch use converts it (checked against python3-dbf's reader above).
  WriteFile("memotest.values.rec",
            Batch({"--values", "--fields=NAME,BIRTHDATE,MEMO", "--output=-", "memotest"}).out);
  const struct {
    const char* table;
    int fields;
  } tables[] = {{"db3", 5}, {"fp", 4}, {"vfp", 10}, {"memotest", 3}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.table);
    plat::HeadlessReset();
    std::filesystem::remove(dir + "/DEFAULT.REC");
    auto run = Run({"--values", t.table}, Cat({Times(t.fields, kSpace), {kEnter, Key('n')}}));
    EXPECT_EQ(run.exitCode, 0) << Screen();
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("DEFAULT.REC"), ReadFile(std::string(t.table) + ".values.rec"));
  }

  CopyData("dbfread-no_memofile.dbf", "nomemo.dbf");
  plat::HeadlessReset();
  auto missing = Run({"--values", "nomemo"}, {Key('o'), kDown, kDown, kSpace, kEnter, kBreak});
  EXPECT_EQ(missing.exitCode, 255) << Screen();
  std::string rows;
  for (int r = 1; r <= 25; ++r) rows += plat::ScreenRow(r) + "\n";
  EXPECT_NE(rows.find("3 memo texts were written as empty lines: nomemo.fpt is missing\n"
                      "Do you wish to view the DEFAULT.REC file just created Y/N ?"),
            std::string::npos)
      << Screen();
}

// In a real terminal: the field list shows each type's word, and the
// fields tagged there convert to what python3-dbf's reader gives.
TEST_F(LaterFamilies, FieldListInATerminalShowsTheTypesAndConverts) {
  ASSERT_TRUE(tmux::Available());
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir, "--values vfp", "COUNTRY=1"));
  ASSERT_TRUE(tmux::WaitForText(pane, "OK         Logical     1   0")) << tmux::CaptureText(pane);
  const std::string list = tmux::CaptureText(pane);
  for (const char* line : {"AMT        Numeric     8   2", "QTY        Integer     4   0",
                           "PRICE      Double      8   0", "COST       Currency    8   0",
                           "SEEN       DateTime    8   0", "RATE       Float       8   3",
                           "NOTE       Memo        4   0"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  EXPECT_EQ(list.find("_NULLFLAGS"), std::string::npos) << list;
  for (int i = 0; i < 10; ++i) tmux::SendKeys(pane, {"Space"});
  tmux::SendKeys(pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(pane, "Do you wish to view the DEFAULT.REC file just created Y/N ?"))
      << tmux::CaptureText(pane);
  tmux::SendText(pane, "n");
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), ReadFile("vfp.values.rec"));
  EXPECT_EQ(tmux::ProgramStderr(pane), "");
}

}  // namespace
