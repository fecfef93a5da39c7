// --values, --codepage and --skip-deleted on tables written by independent
// tools: python3-dbf (with a code page set and deleted records, plus the
// bytes it cannot write: an overflowed number, every logical letter, dates
// and numbers that are none), GDAL's ogr2ogr (ENCODING, a .cpg file,
// N(24,15), asterisks for no value, and a UTF-8 copy damaged) and shapelib
// (language driver 57h). The expected DEFAULT.REC of each case is worked out
// by tests/tools/foreign_tables.py from the stored bytes with Python's own
// codecs, never by KARVELO's reader; every byte of 1252 recoded to UTF-8
// is checked against Python's codec. Both ways of use; usage errors for
// unknown code pages and targets without ASCII line ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/app_run.h"
#include "tests/python_dbf.h"
#include "tests/tmux_harness.h"

namespace {

using namespace apptest;

class ValuesAndCodePages : public AppRun {
 protected:
  void SetUp() override {
    AppRun::SetUp();
    std::string cmd = "cd '" + dir + "' && " + pydbf::Python() +
                      " '" KARVELO_SOURCE_DIR "/tests/tools/foreign_tables.py' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0)
        << "writing the tables failed; scripts/deps.sh installs python3-dbf, gdal-bin and shapelib";
  }
  tmux::PlainRun Batch(const std::vector<std::string>& args, const std::string& country) {
    std::string cmd = "cd '" + dir + "' && exec '" KARVELO_BINARY "'";
    for (const std::string& a : args) cmd += " " + tmux::Quote(a);
    return tmux::RunPlain({"sh", "-c", cmd}, "/dev/null", {"COUNTRY=" + country});
  }
};

constexpr char kNoEquivalent[] = "karvelo: 1 character has no equivalent in code page 437 and was written as ?\n";
// p1252 holds six values that are none: three dates (records 6 to 8), two
// numbers (9, 11) and a logical letter x (10).
constexpr char kSixUnread[] = "karvelo: 6 unreadable values were written as stored (first: record 6, field BORN)\n";

TEST_F(ValuesAndCodePages, BatchWritesValuesAndRecodedTextAsTheToolsStoredThem) {
  const struct {
    std::string table, fields, option, country, expected, note;
  } cases[] = {
      // Dates with four-digit years in two country formats, and dates that
      // are none as stored; blank, negative, overflowed and no numbers; T,
      // F, Y, N in both cases, blank, "?" and x; bytes as stored.
      {"p1252", "NAME,AMOUNT,BORN,OK", "", "1", "p1252.values-us.rec", kSixUnread},
      {"p1252", "name,amount,born,ok", "", "49", "p1252.values-de.rec", kSixUnread},
      // A 1252 and an 850 table to 437, each with one character 437 lacks.
      {"p1252", "NAME,BORN", "--codepage=1252", "1", "p1252.values-437.rec",
       std::string(kNoEquivalent) +
           "karvelo: 3 unreadable values were written as stored (first: record 6, field BORN)\n"},
      {"p850", "NAME,N", "--codepage=850:437", "1", "p850.values-437.rec", kNoEquivalent},
      // The two records python3-dbf marked deleted left out.
      {"p1252", "NAME,OK", "--skip-deleted", "1", "p1252.skip-deleted.rec",
       "karvelo: 1 unreadable value was written as stored (record 10, field OK)\n"
       "karvelo: 2 deleted records were left out\n"},
      // The code page from GDAL's .cpg file and from shapelib's language
      // driver byte; their numbers of asterisks ("no value") give empty lines.
      {"g1252", "LABEL,AMOUNT", "--codepage=auto", "1", "g1252.values-437.rec", ""},
      {"g850", "LABEL,AMOUNT", "--codepage=auto", "1", "g850.values-437.rec", ""},
      {"s1252", "NAME,AMOUNT", "--codepage=auto", "1", "s1252.values-437.rec", kNoEquivalent},
      // GDAL's UTF-8 table with malformed sequences: one "?" for each, as
      // Python's decoder counts them (1 in record 1, 12 in record 2).
      {"gu8", "LABEL,AMOUNT", "--codepage=auto", "1", "gu8.values-437.rec",
       "karvelo: 13 sequences of bytes are not valid in code page UTF-8 and were written as ?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + " " + c.option + " COUNTRY=" + c.country);
    std::vector<std::string> args = {"--values", "--fields=" + c.fields, "--output=-"};
    if (!c.option.empty()) args.push_back(c.option);
    args.push_back(c.table);
    tmux::PlainRun r = Batch(args, c.country);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ReadFile(c.expected));
    EXPECT_EQ(r.err, c.note);
  }
}

// Dates in every country order the COUNTRY variable selects, from fields of
// 8 and 10 bytes written here; the expected texts are the stored digits
// rearranged by hand.
TEST_F(ValuesAndCodePages, DatesTakeTheCountrysOrderWithFourDigitYears) {
  dbf::Table t;
  t.fields = {{"D8", 'D', 8, 0}, {"D10", 'D', 10, 0}};
  t.records = {{{"19910304", "19910304"}}, {{"00000000", "2024-01-01"}}, {{"", " 19991231 "}}};
  Table("dates.dbf", t);
  const struct {
    const char* country;
    const char* first;  // 4 March 1991
    const char* last;   // 31 December 1999
  } cases[] = {
      {"1", "03/04/1991", "12/31/1999"},  {"44", "04/03/1991", "31/12/1999"}, {"39", "04-03-1991", "31-12-1999"},
      {"33", "04.03.1991", "31.12.1999"}, {"49", "04.03.1991", "31.12.1999"}, {"34", "04.03.1991", "31.12.1999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("COUNTRY=") + c.country);
    tmux::PlainRun r = Batch({"--values", "--fields=D8,D10", "--output=-", "dates"}, c.country);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("@TEMPLATE{\r\n<D8>\\\r\n<D10>}\r\n\r\n@DATA\r\n\r\n") + c.first + "\\\r\n" +
                         c.first + "\r\n\r\n\\\r\n2024-01-01\r\n\r\n\\\r\n" + c.last + "\r\n\r\n");
    EXPECT_EQ(r.err, "karvelo: 1 unreadable value was written as stored (record 2, field D10)\n");
  }
}

// Which dates the calendar has, read from a field of 8 bytes (the digits
// alone) and of 10 (blanks around them): leap years by the rules of 4, 100
// and 400, the days of each month, year 1 and no year 0.
TEST_F(ValuesAndCodePages, TheCalendarDecidesWhichDatesAreRead) {
  const struct {
    const char* stored;
    const char* written;  // COUNTRY=1; empty: written as stored
  } cases[] = {
      {"20240229", "02/29/2024"}, {"20000229", "02/29/2000"}, {"20230229", ""}, {"19000229", ""},
      {"20240430", "04/30/2024"}, {"20240431", ""},           {"20241231", "12/31/2024"}, {"20241200", ""},
      {"20240001", ""},           {"20241301", ""},           {"00010101", "01/01/0001"}, {"00000101", ""},
      {"99991231", "12/31/9999"}, {"2024O101", ""},
  };
  dbf::Table t;
  t.fields = {{"D8", 'D', 8, 0}, {"D10", 'D', 10, 0}};
  for (const auto& c : cases) t.records.push_back({{c.stored, std::string(" ") + c.stored}});
  Table("calendar.dbf", t);
  tmux::PlainRun r = Batch({"--values", "--fields=D8,D10", "--output=-", "calendar"}, "1");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = "@TEMPLATE{\r\n<D8>\\\r\n<D10>}\r\n\r\n@DATA\r\n\r\n";
  int unread = 0;
  for (const auto& c : cases) {
    const std::string written = *c.written ? c.written : c.stored;
    unread += *c.written ? 0 : 2;
    expected += written + "\\\r\n" + written + "\r\n\r\n";
  }
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "karvelo: " + std::to_string(unread) +
                       " unreadable values were written as stored (first: record 3, field D8)\n");
}

// Without --values the other types keep their words, also when recoded; a
// table that names no code page keeps its bytes, and says so.
TEST_F(ValuesAndCodePages, CodePageAloneAndATableThatNamesNone) {
  tmux::PlainRun r = Batch({"--fields=NAME,N", "--codepage=850", "--output=-", "p850"}, "1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("@DATA\r\n\r\n?resund \x82\\\r\nNUMERIC\r\n\r\n"), std::string::npos) << r.out;
  dbf::Table t;
  t.fields = {{"NAME", 'C', 6, 0}};
  t.records = {{{"\xE9t\xE9"}}};
  Table("plain.dbf", t);
  r = Batch({"--fields=NAME", "--codepage=auto", "--output=-", "plain"}, "1");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("@DATA\r\n\r\n\xE9t\xE9\r\n\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "karvelo: the table names no code page; its bytes are written as stored\n");
}

TEST_F(ValuesAndCodePages, UnknownCodePagesAreUsageErrorsInBothWays) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--codepage=klingon", "p1252"},
        std::vector<std::string>{"--codepage=1252:klingon", "--fields=NAME", "p1252"}}) {
    tmux::PlainRun r = Batch(args, "1");
    EXPECT_EQ(r.status, 64) << args[0];
    EXPECT_EQ(r.err.rfind("karvelo: unknown code page ", 0), 0u) << r.err;
  }
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

// A target that writes CR, LF or "?" as anything but those single ASCII
// bytes (a byte-order mark and two or four bytes each) would give a file no
// program reads.
TEST_F(ValuesAndCodePages, TargetsWithoutAsciiLineEndsAreUsageErrorsInBothWays) {
  for (const char* target : {"UTF-16", "UTF-32", "UTF-16LE", "UCS-2"}) {
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(target) + (batch ? " batch" : " full screen"));
      std::vector<std::string> args = {std::string("--codepage=1252:") + target, "p1252"};
      if (batch) args.insert(args.begin(), "--fields=NAME");
      tmux::PlainRun r = Batch(args, "1");
      EXPECT_EQ(r.status, 64);
      EXPECT_EQ(r.err.rfind(std::string("karvelo: code page ") + target +
                                " cannot be written: its line ends or ? are not single ASCII bytes\n",
                            0),
                0u)
          << r.err;
    }
  }
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

// A dBASE II table has no language-driver byte: its offset 29 is the sixth
// letter of the second field's name (W of SALESW, which as a driver byte
// would name code page 1252). Its bytes stay as stored unless a .cpg file
// names a code page.
TEST_F(ValuesAndCodePages, ADbaseTwoTableNamesNoCodePageByItsHeader) {
  dbf::Table t;
  t.version = 0x02;
  t.fields = {{"NAME", 'C', 8, 0}, {"SALESW", 'C', 4, 0}};
  t.records = {{{"\x8Erger", "x"}}};  // Ärger in code page 437
  std::vector<uint8_t> b = dbf::Build(t);
  ASSERT_EQ(b[29], 'W');
  dbf::WriteBytes(Path("d2.dbf"), b);
  tmux::PlainRun r = Batch({"--fields=NAME", "--codepage=auto", "--output=-", "d2"}, "1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("@DATA\r\n\r\n\x8Erger\r\n\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "karvelo: the table names no code page; its bytes are written as stored\n");
  WriteFile("d2.cpg", "850\r\n");  // 8Eh is Ä in 850 too
  r = Batch({"--fields=NAME", "--codepage=auto", "--output=-", "d2"}, "1");
  EXPECT_NE(r.out.find("@DATA\r\n\r\n\x8Erger\r\n\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

// A .cpg file that is not a short line of printable text names no code
// page: bytes 00h to FFh, a link to /dev/zero, two lines. The bytes stay as
// stored, and the note says why; the language-driver byte is not asked.
TEST_F(ValuesAndCodePages, ACodePageFileThatHoldsNoNameLeavesTheBytesAsStored) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += char(b);
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"bytes 00h to FFh", [&](const std::string& p) { WriteFile(p, every); }},
      {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"two lines", [&](const std::string& p) { WriteFile(p, "1252\r\n850\r\n"); }},
      {"a control byte", [&](const std::string& p) { WriteFile(p, "12\x1B" "52"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path("s1252.cpg"));
    c.make("s1252.cpg");
    tmux::PlainRun r = Batch({"--fields=NAME", "--codepage=auto", "--output=-", "s1252"}, "1");
    EXPECT_EQ(r.status, 0) << r.err;
    // Zoë as shapelib stored it in 1252 (EBh), not recoded.
    EXPECT_NE(r.out.find("@DATA\r\n\r\nZo\xEB\r\n\r\n\x80\r\n\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "karvelo: s1252.cpg holds no code page name; the bytes are written as stored\n");
  }
}

// Every byte of code page 1252 recoded to UTF-8 as Python's codec has it:
// the plain conversion of a table holding bytes 00h to FFh, decoded by
// Python (its five bytes that are no character, 81h 8Dh 8Fh 90h 9Dh, as
// U+FFFD, which is "?" here, each counted as malformed) and written as
// UTF-8, is the recoded conversion byte for byte.
TEST_F(ValuesAndCodePages, EveryByteOf1252RecodedToUtf8AsPythonsCodecHasIt) {
  dbf::Table t;
  t.fields = {{"BYTES", 'C', 32, 0}};
  for (int first = 0; first < 256; first += 32) {
    std::string bytes;
    for (int b = first; b < first + 32; ++b) bytes += char(b);
    t.records.push_back({{bytes}});
  }
  Table("every.dbf", t);
  tmux::PlainRun plain = Batch({"--fields=BYTES", "--output=plain.rec", "every"}, "1");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string stored = ReadFile("plain.rec");
  for (int b = 0x80; b < 0x100; ++b) ASSERT_NE(stored.find(char(b)), std::string::npos) << b;
  WriteFile("recode.py",
            "d = open('plain.rec', 'rb').read().decode('cp1252', 'replace')\n"
            "open('python.rec', 'wb').write(d.replace('\\ufffd', '?').encode('utf-8'))\n");
  ASSERT_TRUE(pydbf::RunScript(dir, "recode.py"));
  tmux::PlainRun r = Batch({"--fields=BYTES", "--codepage=1252:UTF-8", "--output=-", "every"}, "1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ReadFile("python.rec"));
  EXPECT_EQ(r.err, "karvelo: 5 sequences of bytes are not valid in code page 1252 and were written as ?\n");
}

// The full-screen program takes the same options (the viewer then shows the
// recoded file), and the count of characters written as "?" stands above
// the viewer's question.
TEST_F(ValuesAndCodePages, FullScreenProgramTakesTheSameOptions) {
  plat::SetEnv("COUNTRY", "1");
  // NAME is the first field, BORN the third (Space marks and moves on).
  auto run = Run({"--values", "--codepage=1252", "p1252"}, {kSpace, kDown, kSpace, kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0) << Screen();
  EXPECT_EQ(ReadFile("DEFAULT.REC"), ReadFile("p1252.values-437.rec"));
  EXPECT_EQ(plat::KeysLeft(), 0u);
  // NAME and OK, the fourth field, with the deleted records left out.
  plat::HeadlessReset();
  plat::SetEnv("COUNTRY", "1");
  run = Run({"--values", "--skip-deleted", "p1252"}, {Key('o'), kSpace, kDown, kDown, kSpace, kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0) << Screen();
  EXPECT_EQ(ReadFile("DEFAULT.REC"), ReadFile("p1252.skip-deleted.rec"));
  EXPECT_EQ(plat::KeysLeft(), 0u);
}

// Every note of the run stands above the question, in the order of the
// batch notes.
TEST_F(ValuesAndCodePages, TheNotesStandAboveTheViewersQuestion) {
  plat::SetEnv("COUNTRY", "1");
  // Ctrl+C at the question leaves the screen as it stands.
  auto run = Run({"--values", "--skip-deleted", "--codepage=1252", "p1252"},
                 {kSpace, kDown, kSpace, kEnter, kBreak});
  EXPECT_EQ(run.exitCode, 255) << Screen();
  std::string rows;
  for (int r = 1; r <= 25; ++r) rows += plat::ScreenRow(r) + "\n";
  EXPECT_NE(rows.find("1 character has no equivalent in code page 437 and was written as ?\n"
                      "3 unreadable values were written as stored (first: record 6, field BORN)\n"
                      "2 deleted records were left out\n"
                      "Do you wish to view the DEFAULT.REC file just created Y/N ?"),
            std::string::npos)
      << Screen();
}

// With a UTF-8 target the viewer decodes what it shows: each character as
// its PC glyph, "?" where the PC has none (the euro sign), not the UTF-8
// bytes as glyphs of their own.
TEST_F(ValuesAndCodePages, TheViewerShowsUtf8AsTheCharacters) {
  plat::SetEnv("COUNTRY", "1");
  // Ctrl+C at the first page's pause leaves the page on screen.
  auto run = Run({"--codepage=1252:UTF-8", "p1252"}, {kSpace, kEnter, Key('y'), kBreak});
  EXPECT_EQ(run.exitCode, 255) << Screen();
  EXPECT_NE(ReadFile("DEFAULT.REC").find("\r\nCaf\xC3\xA9 \xE2\x82\xAC\r\n"), std::string::npos);
  std::string rows;
  for (int r = 1; r <= 25; ++r) rows += plat::ScreenRow(r) + "\n";
  EXPECT_NE(rows.find("\nCafé ?\n\nZoë\n"), std::string::npos) << Screen();
}

}  // namespace
