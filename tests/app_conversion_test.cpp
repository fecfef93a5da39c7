// Whole-program conversions: the fields chosen in the tag list and the
// DEFAULT.REC they give, byte for byte.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/merge_writer.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

// Six fields of every type, a record with leading blanks, an all-blank
// deleted record and one whose value holds the merge format's own signs and
// a code page 437 letter.
dbf::Table EveryType() {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 12, 0}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0},
              {"NOTE", 'M', 10, 0}, {"QTY", 'N', 5, 0},  {"PRICE", 'N', 8, 2}};
  t.records = {{{"  Lead", "20260115", "T", "1", "42", "3.50"}, false},
               {{"", "", "", "", "", ""}, true},
               {{"a\\b{c}<d>\x81", "19991231", "F", "", "-7", "0.25"}, false}};
  return t;
}

const char kEveryTypeRec[] =
    "@TEMPLATE{\r\n<NAME>\\\r\n<BORN>\\\r\n<OK>\\\r\n<NOTE>\\\r\n<QTY>\\\r\n<PRICE>}\r\n\r\n@DATA\r\n\r\n"
    "  Lead\\\r\nDATE\\\r\nLOGICAL\\\r\nMEMO\\\r\nNUMERIC\\\r\nNUMERIC\r\n\r\n"
    "\\\r\nDATE\\\r\nLOGICAL\\\r\nMEMO\\\r\nNUMERIC\\\r\nNUMERIC\r\n\r\n"
    "a\\b{c}<d>\x81\\\r\nDATE\\\r\nLOGICAL\\\r\nMEMO\\\r\nNUMERIC\\\r\nNUMERIC\r\n\r\n";

dbf::Table People() {
  dbf::Table t;
  t.fields = {{"FIRST", 'C', 10, 0}, {"LAST", 'C', 10, 0}, {"CITY", 'C', 8, 0}};
  t.records = {{{"Ann", "Lee", "Leeds"}, false}, {{"Bo", "Ng", ""}, false}};
  return t;
}

class AppConversion : public AppRun {};

TEST_F(AppConversion, EveryTypeEveryRecordAllBlankAndUnescapedValues) {
  Table("EVERY.DBF", EveryType());
  auto run = Run({"EVERY"}, Cat({Times(6, kSpace), {kEnter, Key('n')}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), std::string(kEveryTypeRec, sizeof kEveryTypeRec - 1));
}

TEST_F(AppConversion, OneChosenFieldHasNoBackslashes) {
  Table("PEOPLE.DBF", People());
  // Enter with nothing tagged takes the field under the bar.
  auto run = Run({"people.dbf"}, {kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("DEFAULT.REC"),
            "@TEMPLATE{\r\n<FIRST>}\r\n\r\n@DATA\r\n\r\nAnn\r\n\r\nBo\r\n\r\n");
}

TEST_F(AppConversion, FieldsComeInTaggingOrder) {
  Table("PEOPLE.DBF", People());
  // Down twice to CITY and tag it (the bar stays on the last item), then Home
  // and tag FIRST.
  auto run = Run({"PEOPLE"}, {kDown, kDown, kSpace, kHome, kSpace, kEnter, Key('N')});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("DEFAULT.REC"),
            "@TEMPLATE{\r\n<CITY>\\\r\n<FIRST>}\r\n\r\n@DATA\r\n\r\n"
            "Leeds\\\r\nAnn\r\n\r\n\\\r\nBo\r\n\r\n");
}

TEST_F(AppConversion, EscInTheTagListWritesNothing) {
  Table("PEOPLE.DBF", People());
  auto run = Run({"PEOPLE"}, {kSpace, kEsc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);  // no viewer question was asked
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

TEST_F(AppConversion, EscInTheTagListLeavesAnOverlaidFileUntouched) {
  Table("PEOPLE.DBF", People());
  WriteFile("DEFAULT.REC", "old data\r\n");
  auto run = Run({"PEOPLE"}, {Key('o'), kSpace, kEsc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), "old data\r\n");
}

TEST_F(AppConversion, MoreThanFiftyFieldsCanAllBeChosen) {
  Table("WIDE.DBF", dbf::Generated(128, 2));
  // End in the list stops at a waiting key, so the keys after it come later.
  auto run = RunKeepingJob({"WIDE"}, {kEnd, {' ', 1000}, {13, 1001}, {'n', 1002}});
  EXPECT_EQ(run.exitCode, 0);
  // F128, the last of 128 fields: type L (C, N, D, L in turn).
  EXPECT_EQ(ReadFile("DEFAULT.REC"),
            "@TEMPLATE{\r\n<F128>}\r\n\r\n@DATA\r\n\r\nLOGICAL\r\n\r\nLOGICAL\r\n\r\n");
  ASSERT_EQ(KeptJob().descriptions.size(), 128u);
  EXPECT_EQ(KeptJob().descriptions[127].str(), "F128       Logical     1   0");
}

TEST_F(AppConversion, FieldDescriptionLines) {
  dbf::Table t;
  t.fields = {{"ABCDEFGHIJ", 'C', 254, 0}, {"N", 'N', 12, 3}, {"D", 'D', 8, 0}, {"M", 'M', 10, 0}};
  t.records = {{{"x"}, false}};
  Table("DESC.DBF", t);
  auto run = RunKeepingJob({"DESC"}, {kEsc});
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<Text>& lines = KeptJob().descriptions;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].str(), "ABCDEFGHIJ Character 254   0");
  EXPECT_EQ(lines[1].str(), "N          Numeric    12   3");
  EXPECT_EQ(lines[2].str(), "D          Date        8   0");
  EXPECT_EQ(lines[3].str(), "M          Memo       10   0");
}

TEST_F(AppConversion, FullDiskStopsWithTheRuntimeReport) {
  Table("BIG.DBF", dbf::Generated(4, 30000));
  plat::InjectWriteFault(10000, 101);
  auto run = Run({"BIG"}, {kSpace, kEnter});
  plat::InjectWriteFault(SIZE_MAX);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.stdoutText, "Runtime error 101 at WriteMergeFile.\nDEFAULT.REC: No space left on device\n");
  // The JOB PROGRESS window the failure ended stays on the last screen,
  // the report written over its top.
  EXPECT_EQ(plat::ScreenRow(9), "Runtime error 101 at WriteMergeFile.") << Screen();
  EXPECT_EQ(plat::ScreenRow(21), std::string(14, ' ') + "╚═════════════════════════════════════════════════╝") << Screen();
  // The write buffer failed part-way: the unfinished file never takes
  // the name, and nothing else is left in the folder.
  EXPECT_FALSE(Exists("DEFAULT.REC"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(AppConversion, ViewerAfterTheConversion) {
  dbf::Table t = People();
  t.records.resize(5, t.records[0]);
  Table("PEOPLE.DBF", t);
  // Two fields and five records make 21 lines: one page, its pause, then the
  // exit routine. The key at the pause comes after the viewer emptied the
  // keyboard buffer.
  auto run = RunKeepingJob({"PEOPLE"}, {kSpace, kSpace, kEnter, Key('y'), {'x', 5000}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  std::string rec = ReadFile("DEFAULT.REC");
  EXPECT_EQ(std::count(rec.begin(), rec.end(), '\n'), 21);
  EXPECT_FALSE(KeptJob().output.file.open);
}

// Every table of tests/data, all fields tagged in table order.
TEST_F(AppConversion, TablesWrittenByOtherProgramsConvert) {
  struct Case {
    const char* file;
    std::vector<ScriptedKey> keys;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"dbfread-people.dbf", Cat({Times(2, kSpace), {kEnter, Key('n')}}), "dbfread-people.rec"},
      {"dbfread-invalid_value.dbf", Cat({Times(2, kSpace), {kEnter, Key('n')}}),
       "dbfread-invalid_value.rec"},
      {"shapelib-cities.dbf", Cat({Times(4, kSpace), {kEnter, Key('n')}}), "shapelib-cities.rec"},
      {"shapelib-CoHI_GCS12.dbf", Cat({Times(8, kSpace), {kEnter, Key('n')}}),
       "shapelib-CoHI_GCS12.rec"},
      // ATLAS_P (5), PRFEDEA (28), then AREA (1).
      {"shapelib-polygon.dbf",
       Cat({Times(4, kDown), {kSpace}, Times(22, kDown), {kSpace, kHome, kSpace, kEnter, Key('n')}}),
       "shapelib-polygon-5-28-1.rec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    plat::HeadlessReset();
    std::filesystem::remove(Path("DEFAULT.REC"));
    CopyData(c.file, c.file);
    auto run = Run({c.file}, c.keys);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("DEFAULT.REC"), Bytes(dbf::ReadBytes(DataFile(std::string("expected/") + c.expected))));
  }
}

// Numeric fields as GDAL writes them (N(24,15) for reals, N(10,0) for
// integers) and wider: the table opens and converts, whichever fields are
// chosen.
TEST_F(AppConversion, WideNumericFieldsOpenAndConvert) {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 8, 0}, {"AREA", 'N', 24, 15}, {"POP", 'N', 10, 0}, {"BIG", 'N', 254, 2}};
  t.records = {{{"Oslo", "454.030000000000001", "709037", "12.5"}, false},
               {{"Bergen", "", "", ""}, false}};
  Table("GDAL.DBF", t);
  auto run = Run({"gdal"}, Cat({Times(4, kSpace), {kEnter, Key('n')}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("DEFAULT.REC"),
            "@TEMPLATE{\r\n<NAME>\\\r\n<AREA>\\\r\n<POP>\\\r\n<BIG>}\r\n\r\n@DATA\r\n\r\n"
            "Oslo\\\r\nNUMERIC\\\r\nNUMERIC\\\r\nNUMERIC\r\n\r\n"
            "Bergen\\\r\nNUMERIC\\\r\nNUMERIC\\\r\nNUMERIC\r\n\r\n");
  // Only the character field chosen: the wide numerics are not in the way.
  std::filesystem::remove(Path("DEFAULT.REC"));
  run = Run({"gdal"}, {kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), "@TEMPLATE{\r\n<NAME>}\r\n\r\n@DATA\r\n\r\nOslo\r\n\r\nBergen\r\n\r\n");
}

TEST_F(AppConversion, LaterFamilyTableIsRefusedWith210) {
  CopyData("dbfread-memotest.dbf", "memotest.dbf");
  auto run = Run({"memotest"}, {});
  EXPECT_EQ(run.exitCode, 210);
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

}  // namespace
