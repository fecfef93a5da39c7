// Hostile tables through the whole program, headless: each either converts
// to the right DEFAULT.REC or ends on the halt screen with its code and
// context. Header refusals already proven on USE itself are not repeated.
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/merge_writer.h"
#include "table/memo_file.h"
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

// With --values a memo file that is missing, is no file, or is damaged
// stops nothing: every memo that cannot be read is an empty line, the rest
// convert, and the note above the viewer's question says how many and why,
// naming the memo file (its control bytes escaped). Memo bytes other than
// line breaks, 1Ah and NUL are written as stored.
TEST_F(HostileTables, DamagedMemoFilesGiveEmptyLinesAndANote) {
  namespace fs = std::filesystem;
  using dbf::Dbase4MemoBlock;
  using dbf::FoxProMemoBlock;
  using dbf::MemoFileBytes;
  const std::string iii = dbf::Dbase3MemoHeader(), iv = dbf::Dbase4MemoHeader(512), fpt = dbf::FoxProMemoHeader(64);
  auto file = [this](const std::string& bytes) {
    return [this, bytes](const std::string& name) { WriteFile(name, bytes); };
  };
  const struct {
    const char* what;
    uint8_t version;
    std::string table;  // its name; the memo file beside it has the layout's extension
    std::string second;  // the second record's block number
    std::function<void(const std::string&)> make;  // the memo file at this name
    std::string first, secondText, note;
  } cases[] = {
      {"missing, beside a table whose name holds ESC", 0x83, "T\x1B", "2", nullptr, "", "",
       "2 memo texts were written as empty lines: T\\x1B.DBT is missing"},
      {"a folder", 0x83, "T", "2", [](const std::string& n) { fs::create_directory(n); }, "", "",
       "2 memo texts were written as empty lines: T.DBT cannot be read"},
      {"a FIFO nobody writes", 0x83, "T", "2",
       [](const std::string& n) { ASSERT_EQ(std::system(("mkfifo '" + n + "'").c_str()), 0); }, "", "",
       "2 memo texts were written as empty lines: T.DBT cannot be read"},
      {"a link to /dev/zero", 0x83, "T", "2", [](const std::string& n) { fs::create_symlink("/dev/zero", n); }, "",
       "", "2 memo texts were written as empty lines: T.DBT cannot be read"},
      {"a block beyond its end", 0x83, "T", "9", file(MemoFileBytes(iii, 512, {{1, "first\x1A\x1A"}})), "first", "",
       "1 memo text was written as an empty line: block beyond its end in T.DBT (record 2, field NOTE)"},
      {"a block number that is none", 0x83, "T", "12ab", file(MemoFileBytes(iii, 512, {{1, "first\x1A"}})),
       "first", "", "1 memo text was written as an empty line: block number is no number in T.DBT (record 2, field NOTE)"},
      {"a dBASE IV header cut short", 0x8B, "T", "2", file(std::string(10, '\0')), "", "",
       "2 memo texts were written as empty lines: T.DBT has a damaged header"},
      {"a dBASE IV block without its signature", 0x8B, "T", "2",
       file(MemoFileBytes(iv, 512, {{1, Dbase4MemoBlock("first")}, {2, "no signature here"}})), "first", "",
       "1 memo text was written as an empty line: damaged block in T.DBT (record 2, field NOTE)"},
      {"a FoxPro block longer than the file", 0xF5, "T", "9",
       file(MemoFileBytes(fpt, 64, {{8, FoxProMemoBlock(1, "first")}, {9, dbf::Be32(1) + dbf::Be32(99999)}})),
       "first", "", "1 memo text was written as an empty line: damaged block in T.FPT (record 2, field NOTE)"},
      {"a FoxPro picture in a memo field", 0xF5, "T", "9",
       file(MemoFileBytes(fpt, 64, {{8, FoxProMemoBlock(1, "first")}, {9, FoxProMemoBlock(0, "GIF89a")}})),
       "first", "", "1 memo text was written as an empty line: block holds no text in T.FPT (record 2, field NOTE)"},
      {"a memo longer than the reader takes", 0x83, "T", "0",
       file(MemoFileBytes(iii, 512, {{1, std::string(kMemoTextMax + 10, 'm') + "\x1A"}})),
       std::string(kMemoTextMax, 'm'), "", "1 memo text was cut after its first 1048576 bytes (record 1, field NOTE)"},
      // Sound: control bytes pass, the line ends at NUL; 1Ah ends a dBASE III memo.
      {"control bytes", 0xF5, "T", "9",
       file(MemoFileBytes(fpt, 64, {{8, FoxProMemoBlock(1, "a\x1B[2J\x07b\r\nc")},
                                    {9, FoxProMemoBlock(1, std::string("x\0y", 3))}})),
       "a\x1B[2J\x07b c", "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::HeadlessReset();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    dbf::Table t;
    t.version = c.version;
    t.fields = {{"NAME", 'C', 4, 0}, {"NOTE", 'M', 10, 0}};
    t.records = {{{"one", c.version == 0xF5 ? "8" : "1"}, false}, {{"two", c.second}, false}};
    Table(c.table + ".DBF", t);
    if (c.make) c.make(c.table + (c.version == 0xF5 ? ".FPT" : ".DBT"));
    // Ctrl+C at the viewer's question keeps the screen with the note.
    auto run = Run({"--values", c.table}, {kSpace, kSpace, kEnter, kBreak});
    EXPECT_EQ(run.exitCode, 255) << Screen();
    EXPECT_EQ(ReadFile("DEFAULT.REC"), "@TEMPLATE{\r\n<NAME>\\\r\n<NOTE>}\r\n\r\n@DATA\r\n\r\none\\\r\n" +
                                           c.first + "\r\n\r\ntwo\\\r\n" + c.secondText + "\r\n\r\n");
    // The screen as one text, each run of blanks one (a long note goes on
    // in the next row).
    std::string screen;
    for (int r = 1; r <= 25; ++r)
      for (char ch : plat::ScreenRowRaw(r))
        if (ch != ' ' || screen.empty() || screen.back() != ' ') screen += ch;
    EXPECT_NE(screen.find(c.note + (c.note.empty() ? "" : " ") + "Do you wish to view"), std::string::npos) << Screen();
  }
}

}  // namespace
