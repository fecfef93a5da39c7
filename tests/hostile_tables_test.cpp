// Hostile tables through the whole program, headless: each either converts
// to the right DEFAULT.REC or ends on the halt screen with its code and
// context. Header refusals already proven on USE itself are not repeated.
#include <iterator>
#include <string>
#include <vector>

#include "app/merge_writer.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

class HostileTables : public AppRun {
 protected:
  // The halt screen's box for a one-line context, and the cursor under it.
  void ExpectHaltScreen(int code, const std::string& message, const std::string& context) {
    EXPECT_EQ(plat::ScreenRow(1), "") << Screen();
    EXPECT_EQ(plat::ScreenRow(2), "Program halted.");
    EXPECT_EQ(plat::ScreenRow(3), "Error # " + std::to_string(code) + " (" + message + ")");
    EXPECT_EQ(plat::ScreenRow(4), context);
    EXPECT_EQ(plat::ScreenRow(5), std::string(80, '-'));
    EXPECT_EQ(plat::CursorRow(), 7);
  }
  std::string TablePath() const { return plat::FullPath(Path("T.DBF")); }
};

// Numeric fields of stars, blanks or junk and dates of blanks, zeros or junk
// are written as their fixed words; a field of length 0 gives an empty value;
// the 1Ah after the last record is not a record.
TEST_F(HostileTables, OddValuesConvertToTheirFixedWords) {
  dbf::Table t;
  t.fields = {{"QTY", 'N', 5, 0}, {"PRICE", 'N', 8, 2}, {"BORN", 'D', 8, 0}, {"NONE", 'C', 0, 0},
              {"NAME", 'C', 3, 0}};
  t.records = {{{"*****", "********", "        ", "", "a"}, false},
               {{"     ", "        ", "00000000", "", "b"}, false},
               {{"1x2-3", "12.3.4.5", "99/99/99", "", "c"}, true},
               {{"-", ".", "2026-1-1", "", ""}, false}};
  ASSERT_TRUE(t.endByte);
  Table("T.DBF", t);
  auto run = Run({"T"}, Cat({Times(5, kSpace), {kEnter, Key('n')}}));
  EXPECT_EQ(run.exitCode, 0) << Screen();
  EXPECT_EQ(plat::KeysLeft(), 0u);
  std::string expected = "@TEMPLATE{\r\n<QTY>\\\r\n<PRICE>\\\r\n<BORN>\\\r\n<NONE>\\\r\n<NAME>}\r\n\r\n@DATA\r\n\r\n";
  for (const char* name : {"a", "b", "c", ""})
    expected += std::string("NUMERIC\\\r\nNUMERIC\\\r\nDATE\\\r\n\\\r\n") + name + "\r\n\r\n";
  EXPECT_EQ(ReadFile("DEFAULT.REC"), expected);
}

// A name that fills all 11 bytes without a NUL keeps its first 10; bytes
// above 7Fh stay as they are, in the list line and in the template. Both
// layouts.
TEST_F(HostileTables, FieldNamesWithoutNulOrWithHighBytesAreKeptAsStored) {
  for (uint8_t version : {uint8_t{0x03}, uint8_t{0x02}}) {
    SCOPED_TRACE(int(version));
    plat::HeadlessReset();
    std::filesystem::remove(Path("DEFAULT.REC"));
    dbf::Table t;
    t.version = version;
    t.fields = {{"X", 'C', 2, 0}, {"\x81\xE9\xFF" "b", 'C', 2, 0}};
    t.records = {{{"p", "q"}, false}};
    std::vector<uint8_t> b = dbf::Build(t);
    const size_t first = version == 0x02 ? 8 : 32;
    const std::string eleven = "ABCDEFGHIJK";
    std::copy(eleven.begin(), eleven.end(), b.begin() + static_cast<long>(first));
    dbf::WriteBytes(Path("T.DBF"), b);
    auto run = RunKeepingJob({"T"}, {kSpace, kSpace, kEnter, Key('n')});
    EXPECT_EQ(run.exitCode, 0) << Screen();
    EXPECT_EQ(ReadFile("DEFAULT.REC"),
              "@TEMPLATE{\r\n<ABCDEFGHIJ>\\\r\n<\x81\xE9\xFF" "b>}\r\n\r\n@DATA\r\n\r\np\\\r\nq\r\n\r\n");
    ASSERT_EQ(KeptJob().descriptions.size(), 2u);
    EXPECT_EQ(KeptJob().descriptions[0].str(), "ABCDEFGHIJ Character   2   0");
    EXPECT_EQ(KeptJob().descriptions[1].str(), "\x81\xE9\xFF" "b       Character   2   0");
  }
}

// Character values are written exactly as stored: NUL, 1Ah, CR, LF and the
// merge format's own signs are not escaped, so such a value splits its line.
// Only trailing blanks go; a NUL is not a blank.
TEST_F(HostileTables, CharacterBytesAreWrittenExactlyAsStored) {
  const std::string odd("\0a\x1A\r\n\\{}<>\0 ", 12);
  const std::string all("\r\n\x1A\0\\\\", 6);
  dbf::Table t;
  t.fields = {{"ODD", 'C', 14, 0}, {"ALL", 'C', 6, 0}};
  t.records = {{{odd, all}, false}, {{"  {x}", "<"}, false}};
  Table("T.DBF", t);
  auto run = Run({"T"}, {kSpace, kSpace, kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0) << Screen();
  const std::string expected = "@TEMPLATE{\r\n<ODD>\\\r\n<ALL>}\r\n\r\n@DATA\r\n\r\n" +
                               odd.substr(0, 11) + "\\\r\n" + all + "\r\n\r\n" +
                               "  {x}\\\r\n<\r\n\r\n";
  EXPECT_EQ(ReadFile("DEFAULT.REC"), expected);
}

// A record of one byte (the deletion mark) holding only a field of length 0.
TEST_F(HostileTables, RecordLengthOneWithAnEmptyFieldConverts) {
  dbf::Table t;
  t.fields = {{"NONE", 'C', 0, 0}};
  t.records = {{{""}, false}, {{""}, true}};
  t.recordLength = 1;
  Table("T.DBF", t);
  auto run = Run({"T"}, {kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0) << Screen();
  EXPECT_EQ(ReadFile("DEFAULT.REC"), "@TEMPLATE{\r\n<NONE>}\r\n\r\n@DATA\r\n\r\n\r\n\r\n\r\n\r\n");
}

// The header promises more records than the file holds: the conversion runs
// up to the first missing (or cut) record and halts there with 213. The old
// DEFAULT.REC, overwritten with "O", is still there, whole.
TEST_F(HostileTables, RecordsMissingFromTheFileHaltWith213) {
  // 500 records of 200 bytes: more than the writer's 64 KB buffer, so part of
  // the output has been written before the halt.
  dbf::Table big;
  big.fields = {{"TEXT", 'C', 200, 0}};
  for (int i = 1; i <= 500; ++i) big.records.push_back({{"R" + std::to_string(i) + std::string(150, 'x')}, false});

  struct Case {
    const char* what;
    uint32_t count;  // the record count in the header
    bool endByte;
    size_t cut;      // bytes taken off the end of the file
  };
  const Case cases[] = {
      {"two records more than the file holds", 502, false, 0},
      {"one more, where only the 1Ah end byte stands", 501, true, 0},
      {"the last record cut short", 500, false, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessReset();
    WriteFile("DEFAULT.REC", "old merge data\r\n");
    dbf::Table t = big;
    t.recordCount = c.count;
    t.endByte = c.endByte;
    std::vector<uint8_t> b = dbf::Build(t);
    b.resize(b.size() - c.cut);
    dbf::WriteBytes(Path("T.DBF"), b);
    auto run = Run({"T"}, {Key('o'), kEnter});
    EXPECT_EQ(run.exitCode, 213);
    ExpectHaltScreen(213, "End of file found unexpectedly", "File:  " + TablePath() + "  [GetDbfRecord]");
    EXPECT_EQ(ReadFile("DEFAULT.REC"), "old merge data\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
  }
}

// A table without fields is refused at open: it has nothing to choose, and
// a list of no items would otherwise offer item 1 and halt on its name.
TEST_F(HostileTables, TableWithoutFieldsIsRefused) {
  dbf::Table t;
  t.records = {{{}, false}, {{}, false}};
  Table("T.DBF", t);
  auto run = Run({"T"}, {});
  EXPECT_EQ(run.exitCode, 210);
  ExpectHaltScreen(210, "Not a dBASE data file", TablePath() + " is not a dBASE database. (no fields)");
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

}  // namespace
