// The pick list and the field list in whole runs of the program: what the
// rows show of the fields that will be written, and keys typed ahead.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app_run.h"

namespace {

using namespace apptest;

// The screen at every key wait of a list.
std::vector<std::vector<std::string>> listPictures;
void TakeListPicture() {
  std::vector<std::string> rows{""};
  for (int r = 1; r <= 25; ++r) rows.push_back(plat::ScreenRow(r));
  listPictures.push_back(rows);
}
int ProgramWithListPictures() {
  StartUp();
  Widgets widgets;
  OnListKeyWaits(widgets, TakeListPicture);
  RunProgram(widgets);
}

// A row of the field list (columns 11 to 46) showing a description, with
// the mark over its first character when `marked`.
std::string FieldRow(const std::string& text, bool marked = false) {
  return std::string(10, ' ') + "║" + (marked ? "►" + text.substr(1) : text) +
         std::string(34 - text.size(), ' ') + "║";
}

// Keys a second apart: every letter search has ended before the next key.
std::vector<ScriptedKey> Slowly(std::vector<ScriptedKey> keys) {
  uint64_t at = 0;
  for (auto& k : keys) k.atMs = at += 1000;
  return keys;
}

class AppLists : public AppRun {
 protected:
  void SetUp() override {
    AppRun::SetUp();
    listPictures.clear();
    dbf::WriteBytes(Path("customer.dbf"),
                    dbf::ReadBytes(std::string(KARVELO_SOURCE_DIR) + "/examples/customer.dbf"));
  }
  plat::HeadlessRun RunWithPictures(const std::vector<std::string>& args, const std::vector<ScriptedKey>& keys) {
    plat::ScriptKeys(keys);
    return plat::RunHeadless(args, ProgramWithListPictures);
  }
  std::string Template() {
    std::string rec = ReadFile("DEFAULT.REC");
    return rec.substr(0, rec.find("@DATA"));
  }
};

TEST_F(AppLists, TaggedFieldsKeepTheirMarksWhenTheirRowsAreDrawnAgain) {
  // ZIP and VISITS tagged, then "n" runs past the end and wraps round to NAME,
  // which redraws the page.
  auto run = RunWithPictures({"customer"}, Slowly({Key('z'), kSpace, Key('v'), kSpace, Key('n'), kEnter,
                                                   Key('n')}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  ASSERT_EQ(listPictures.size(), 6u);
  const std::vector<std::string> shown = {
      "NAME       Character  25   0", "STREET     Character  25   0", "CITY       Character  18   0",
      "ZIP        Character   5   0", "AMOUNT     Numeric    10   2", "VISITS     Numeric     4   0",
      "SINCE      Date        8   0", "ACTIVE     Logical     1   0"};
  const auto& last = listPictures.back();  // at the Enter
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(last[12 + i], FieldRow(shown[i], i == 3 || i == 5)) << "row " << 12 + i;
  EXPECT_EQ(Template(), "@TEMPLATE{\r\n<ZIP>\\\r\n<VISITS>}\r\n\r\n");
}

TEST_F(AppLists, HomeAndScrollingShowTheMarksOfTaggedFields) {
  // 30 fields in nine rows: F1 and F2 tagged, scrolled off and back by Up,
  // then F3 tagged, End, and the page redrawn by Home.
  Table("T.DBF", dbf::Generated(30, 1));
  std::vector<ScriptedKey> keys = Cat({{kSpace, kSpace}, Times(11, kDown), Times(13, Scan(0x48)),
                                       {kDown, kDown, kSpace, kEnd, {0x4700, 600000}, kEnter, Key('n')}});
  auto run = RunWithPictures({"T"}, keys);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  ASSERT_EQ(listPictures.size(), 32u);
  auto starts = [](const std::vector<std::string>& pic, int row, const std::string& text) {
    return pic[size_t(row)].rfind(std::string(10, ' ') + "║" + text, 0) == 0;
  };
  const auto& scrolledBack = listPictures[26];  // after the last Up
  EXPECT_TRUE(starts(scrolledBack, 12, "►1 ")) << scrolledBack[12];
  EXPECT_TRUE(starts(scrolledBack, 13, "►2 ")) << scrolledBack[13];
  EXPECT_TRUE(starts(scrolledBack, 14, "F3 ")) << scrolledBack[14];
  const auto& afterHome = listPictures[31];
  EXPECT_TRUE(starts(afterHome, 12, "►1 ")) << afterHome[12];
  EXPECT_TRUE(starts(afterHome, 13, "►2 ")) << afterHome[13];
  EXPECT_TRUE(starts(afterHome, 14, "►3 ")) << afterHome[14];
  EXPECT_TRUE(starts(afterHome, 15, "F4 ")) << afterHome[15];
  EXPECT_EQ(Template(), "@TEMPLATE{\r\n<F1>\\\r\n<F2>\\\r\n<F3>}\r\n\r\n");
}

TEST_F(AppLists, KeysTypedAheadAreTakenInTheOrderTyped) {
  // All at once, as a quick typist's keys reach the program: "c" jumps to
  // CITY, Space tags it, "a" jumps to AMOUNT, Space, Enter.
  auto run = Run({"customer"}, Cat({Typed("c a "), {kEnter, Key('n')}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(Template(), "@TEMPLATE{\r\n<CITY>\\\r\n<AMOUNT>}\r\n\r\n");

  // In the pick list: "s" and Enter open SALES.DBF, whose field list then
  // takes the Esc typed with them.
  dbf::Table t;
  t.fields = {{"SALESNO", 'N', 4, 0}};
  t.records = {{{"1"}, false}};
  for (const char* name : {"ALPHA.DBF", "BETA.DBF", "SALES.DBF"}) Table(name, t);
  std::filesystem::remove(Path("DEFAULT.REC"));
  listPictures.clear();
  run = RunWithPictures({}, {Key('s'), kEnter, kEsc});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  ASSERT_EQ(listPictures.size(), 3u);  // the pick list twice, the field list
  EXPECT_NE(listPictures[2][12].find("SALESNO    Numeric"), std::string::npos) << listPictures[2][12];
}

}  // namespace
