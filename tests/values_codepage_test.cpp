// --values and --codepage on tables written by independent tools: python3-dbf
// (with a code page set, plus the bytes it cannot write: an overflowed number,
// every logical letter, a zero date), GDAL's ogr2ogr (ENCODING, a .cpg file,
// N(24,15)) and shapelib (language driver 57h). The expected DEFAULT.REC of
// each case is worked out by tests/tools/foreign_tables.py from the stored
// bytes with Python's own codecs, never by KARVELO's reader. Both ways of
// use; usage errors for unknown code pages.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST_F(ValuesAndCodePages, BatchWritesValuesAndRecodedTextAsTheToolsStoredThem) {
  const struct {
    std::string table, fields, codepage, country, expected, note;
  } cases[] = {
      // Dates in two country formats; blank, negative and overflowed
      // numbers; T, F, Y, N in both cases, blank and "?"; bytes as stored.
      {"p1252", "NAME,AMOUNT,BORN,OK", "", "1", "p1252.values-us.rec", ""},
      {"p1252", "name,amount,born,ok", "", "49", "p1252.values-de.rec", ""},
      // A 1252 and an 850 table to 437, each with one character 437 lacks.
      {"p1252", "NAME,BORN", "1252", "1", "p1252.values-437.rec", kNoEquivalent},
      {"p850", "NAME,N", "850:437", "1", "p850.values-437.rec", kNoEquivalent},
      // The code page from GDAL's .cpg file and from shapelib's language
      // driver byte.
      {"g1252", "LABEL,AMOUNT", "auto", "1", "g1252.values-437.rec", ""},
      {"g850", "LABEL,AMOUNT", "auto", "1", "g850.values-437.rec", ""},
      {"s1252", "NAME,AMOUNT", "auto", "1", "s1252.values-437.rec", kNoEquivalent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + " " + c.codepage + " COUNTRY=" + c.country);
    std::vector<std::string> args = {"--values", "--fields=" + c.fields, "--output=-"};
    if (!c.codepage.empty()) args.push_back("--codepage=" + c.codepage);
    args.push_back(c.table);
    tmux::PlainRun r = Batch(args, c.country);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ReadFile(c.expected));
    EXPECT_EQ(r.err, c.note);
  }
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
        std::vector<std::string>{"--codepage=1252:klingon", "--fields=NAME", "p1252"},
        std::vector<std::string>{"--codepage=", "p1252"}}) {
    tmux::PlainRun r = Batch(args, "1");
    EXPECT_EQ(r.status, 64) << args[0];
    EXPECT_EQ(r.err.rfind("karvelo: unknown code page ", 0), 0u) << r.err;
  }
  EXPECT_FALSE(Exists("DEFAULT.REC"));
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
}

TEST_F(ValuesAndCodePages, TheCountStandsAboveTheViewersQuestion) {
  plat::SetEnv("COUNTRY", "1");
  // Ctrl+C at the question leaves the screen as it stands.
  auto run = Run({"--codepage=1252", "p1252"}, {kSpace, kEnter, kBreak});
  EXPECT_EQ(run.exitCode, 255) << Screen();
  std::string rows;
  for (int r = 1; r <= 25; ++r) rows += plat::ScreenRow(r) + "\n";
  EXPECT_NE(rows.find("1 character has no equivalent in code page 437 and was written as ?\n"
                      "Do you wish to view the DEFAULT.REC file just created Y/N ?"),
            std::string::npos)
      << Screen();
}

}  // namespace
