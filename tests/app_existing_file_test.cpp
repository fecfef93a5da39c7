// The dialog for a DEFAULT.REC found at start: overwrite, exit, and the
// rename form with its name tests.
#include <string>
#include <vector>

#include "app/existing_file.h"
#include "app/screens.h"
#include "entry/prompt.h"
#include "platform/process.h"
#include "screen/colors.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

TEST(AppDosName, LengthsBeforeAndAfterTheDot) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"ABCDEFGH.REC", true}, {"ABCDEFGHI.RE", false}, {"ABC.RECX", false},  {"ABCDEFGH", true},
      {"ABCDEFGHI", false},   {"", true},              {".REC", true},       {"A.B.C", true},
      {"A:NAME.REC", true},   {"NEW.REC     ", true},  {"ABCDEFGH.   ", true}, {"ABCDEFGHI.  ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDosName(c.name), c.valid) << '"' << c.name << '"';
}

dbf::Table OneField() {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 8, 0}};
  t.records = {{{"Ann"}, false}};
  return t;
}

const char kOld[] = "old merge data\r\n";
const char kNew[] = "@TEMPLATE{\r\n<NAME>}\r\n\r\n@DATA\r\n\r\nAnn\r\n\r\n";

class AppExistingFile : public AppRun {
 protected:
  void SetUp() override {
    AppRun::SetUp();
    Table("T.DBF", OneField());
    WriteFile("DEFAULT.REC", kOld);
  }
};

TEST_F(AppExistingFile, LowerCaseOOverwrites) {
  auto run = Run({"T"}, {Key('o'), kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), kNew);
}

// The merge file as another program may have named it: one file all along.
TEST_F(AppExistingFile, LowerCaseMergeFileIsTheOneOverwrittenOrRenamed) {
  std::filesystem::rename(Path("DEFAULT.REC"), Path("default.rec"));
  auto run = Run({"T"}, {Key('o'), kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("default.rec"), kNew);
  EXPECT_FALSE(Exists("DEFAULT.REC"));

  plat::HeadlessReset();
  run = Run({"T"}, Cat({{Key('r')}, Typed("keep"), {kEnter, kEsc}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("KEEP"), kNew);
  EXPECT_FALSE(Exists("default.rec"));
}

TEST_F(AppExistingFile, EAndEscExitWithTheFileUntouched) {
  for (ScriptedKey k : {Key('E'), Key('e'), kEsc}) {
    plat::HeadlessReset();
    auto run = Run({"T"}, {Scan(0x3B), Key('x'), k});  // F1 and x are not answers
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "");
  }
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST_F(AppExistingFile, WarningBoxAboveTheTitleScreen) {
  auto run = Run({"T"}, {kBreak});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);
  // Box row 14, white on red; the 63-character line makes the frame span
  // columns 7 to 73, with the shadow beside it.
  const std::string pad(6, ' ');
  EXPECT_EQ(plat::ScreenRow(14), pad + "╔" + Repeat("═", 28) + " WARNING " + Repeat("═", 28) + "╗");
  EXPECT_EQ(plat::ScreenRow(15),
            pad + "║ DEFAULT.REC exists, do you wish to <R>ename, <O>verlay, <E>xit  ║");
  EXPECT_EQ(plat::ScreenRow(16), pad + "╚" + Repeat("═", 65) + "╝");
  EXPECT_EQ(plat::AttrRow(15).substr(12, 136), Repeat("4F", 67) + "08");
  // Over the title screen.
  EXPECT_EQ(plat::ScreenRow(12), std::string(25, ' ') + "the <ENTER> key to go to the next step.");
  EXPECT_EQ(plat::BellCount(), 1);
}

TEST_F(AppExistingFile, RenameWithAValidNameKeepsTheOldData) {
  // Typed in lower case; the file gets the upper-cased name. Then the run goes
  // on: Esc in the tag list leaves no new DEFAULT.REC.
  auto run = Run({"T"}, Cat({{Key('r')}, Typed("keep.rec"), {kEnter, kEsc}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_TRUE(Exists("KEEP.REC"));
  EXPECT_EQ(ReadFile("KEEP.REC"), kOld);
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

TEST_F(AppExistingFile, RenameThenConvert) {
  auto run = Run({"T"}, Cat({{Key('R')}, Typed("OLD"), {kEnter, kEnter, Key('n')}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("OLD"), kOld);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), kNew);
}

TEST_F(AppExistingFile, BadNamesGiveTheNamingErrorAndNExits) {
  const std::vector<std::string> names = {"", "ABCDEFGHI.RE", "abc.recx", "A B", "NO/SUCH/DIR/X"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    plat::HeadlessReset();
    auto run = Run({"T"}, Cat({{Key('r')}, Typed(name), {kEnter, Key('n')}}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);
  }
}

TEST_F(AppExistingFile, NamingErrorBoxShowsTheNameAsTyped) {
  auto run = Run({"T"}, Cat({{Key('r')}, Typed("abc.recx"), {kEnter, kBreak}}));
  EXPECT_EQ(run.exitCode, 255);
  std::string all = Screen();
  EXPECT_NE(all.find(" FILE NAMING ERROR "), std::string::npos) << all;
  EXPECT_NE(all.find("The file name abc.recx is incorrect."), std::string::npos) << all;
  EXPECT_NE(all.find("'Y' = attempt to name file again"), std::string::npos) << all;
  EXPECT_EQ(all.find("centertext"), std::string::npos) << all;
}

TEST_F(AppExistingFile, EmptyNameShowsTwoBlanks) {
  auto run = Run({"T"}, {Key('r'), kEnter, kBreak});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(Screen().find("The file name  is incorrect."), std::string::npos) << Screen();
}

TEST_F(AppExistingFile, TakenNameGivesTheNoteOnErrorWithTheUpperCasedName) {
  WriteFile("TAKEN.REC", "taken\r\n");
  for (const char* name : {"taken.rec", "default.rec"}) {
    SCOPED_TRACE(name);
    plat::HeadlessReset();
    auto run = Run({"T"}, Cat({{Key('r')}, Typed(name), {kEnter, kBreak}}));
    EXPECT_EQ(run.exitCode, 255);
    std::string all = Screen();
    EXPECT_NE(all.find(" NOTE on error "), std::string::npos) << all;
    EXPECT_NE(all.find(" Error Renaming DEFAULT.REC "), std::string::npos) << all;
    EXPECT_NE(all.find("The file " + Upper(Text(name)).str() + " Exists."), std::string::npos) << all;
    EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);
    EXPECT_EQ(ReadFile("TAKEN.REC"), "taken\r\n");
  }
}

TEST_F(AppExistingFile, YOffersThePreviousEntryForEditing) {
  // abc.recx fails; after Y the field holds it again: End, Backspace makes it
  // abc.rec, which passes.
  auto run = Run({"T"}, Cat({{Key('r')}, Typed("abc.recx"), {kEnter, Key('y'), kEnd, Key(8), kEnter,
                                                             kEsc}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(ReadFile("ABC.REC"), kOld);
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

// A name with a directory part, or the name of a folder, gets the naming
// error box and another try; no folder is made or touched.
TEST_F(AppExistingFile, SeparatorsAndFoldersAreNamingErrors) {
  std::filesystem::create_directory(Path("sub"));
  for (const std::string name : {"q/x.rec", "q\\x.rec", "sub/x.rec", "SUB", "sub"}) {
    SCOPED_TRACE(name);
    plat::HeadlessReset();
    auto run = Run({"T"}, Cat({{Key('r')}, Typed(name), {kEnter, kBreak}}));
    EXPECT_EQ(run.exitCode, 255);
    std::string all = Screen();
    EXPECT_NE(all.find(" FILE NAMING ERROR "), std::string::npos) << all;
    EXPECT_NE(all.find("The file name " + name + " is incorrect."), std::string::npos) << all;
    EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);
    EXPECT_FALSE(Exists("q"));
    EXPECT_FALSE(Exists("Q"));
    EXPECT_TRUE(std::filesystem::is_empty(Path("sub")));
  }
  // Y, the field cleared (Home, Ctrl+Y) and a plain name: renamed.
  plat::HeadlessReset();
  auto run = Run({"T"}, Cat({{Key('r')}, Typed("q/x.rec"), {kEnter, Key('y'), kHome, Key(25)}, Typed("keep"),
                             {kEnter, kEsc}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("KEEP"), kOld);
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

// Text typed or found on disk is shown as it is: "timeout=" as the name of
// an existing file does not end the box's wait, "centertext" in a name
// neither vanishes nor centres the lines.
TEST_F(AppExistingFile, NamesNeverActAsOptionWords) {
  WriteFile("timeout=", "taken\r\n");
  auto run = Run({"T"}, Cat({{Key('r')}, Typed("timeout="), {kEnter, kBreak}}));
  EXPECT_EQ(run.exitCode, 255);  // the box waited for its key
  std::string all = Screen();
  EXPECT_NE(all.find(" NOTE on error "), std::string::npos) << all;
  EXPECT_NE(all.find("The file TIMEOUT= Exists."), std::string::npos) << all;
  EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);

  plat::HeadlessReset();
  run = Run({"T"}, Cat({{Key('r')}, Typed("centertext.a"), {kEnter, kBreak}}));
  EXPECT_EQ(run.exitCode, 255);
  all = Screen();
  // The name whole; the lines centred as the program's own word asks.
  EXPECT_EQ(plat::ScreenRow(8), "         ║      │  The file name centertext.a is incorrect.   │      ║") << all;
  EXPECT_EQ(plat::ScreenRow(11), "         ║      │      'Y' = attempt to name file again       │      ║") << all;
  EXPECT_EQ(plat::ScreenRow(12), "         ║      │      'N' = exit to DOS                      │      ║") << all;
}

TEST_F(AppExistingFile, EscInTheNameFieldOrErrorBoxExits) {
  for (auto keys : {Cat({{Key('r')}, Typed("new"), {kEsc}}),
                    Cat({{Key('r')}, Typed("ABCDEFGHI"), {kEnter, kEsc}})}) {
    plat::HeadlessReset();
    auto run = Run({"T"}, keys);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);
    EXPECT_FALSE(Exists("NEW"));
  }
}

}  // namespace

namespace {

// The rename form on its own, after the program's start-up and colours.
class AppRenameForm : public AppRun {
 protected:
  void SetUp() override {
    AppRun::SetUp();
    WriteFile("DEFAULT.REC", kOld);
  }
};

int RenameFormProgram() {
  StartUp();
  SetColors(15, 1, 0, 7);
  ShowTitleScreen();
  MergeOutput output;
  Widgets widgets;
  RenameMergeFile(output, widgets.messages, widgets.form);
  plat::Halt(0);
}

const std::vector<std::string> kRenameBox = {
    "         ╔═══════════════════ Renaming DEFAULT.REC ══════════════════╗",
    "         ║        ┌────────────────── NOTE ──────────────────┐       ║",
    "         ║        │ If you rename DEFAULT.REC, remember you  │       ║",
    "         ║        │ will have to change the name of the      │       ║",
    "         ║        │ RECORD.FILE on SPRINT'S merge menu to    │       ║",
    "         ║        │ MATCH the new name to access the data    │       ║",
    "         ║        │ in the old list.                         │       ║",
    "         ║        │ DEFAULT.REC will contain the new data.   │       ║",
    "         ║        └──────────────────────────────────────────┘       ║",
    "         ║                                                           ║",
    "         ║                                                           ║",
    "         ║                                                           ║",
    "         ║ New filename for DEFAULT.REC ^C                           ║",
    "         ║                                                           ║",
    "         ╚═══════════════════════════════════════════════════════════╝",
};

TEST_F(AppRenameForm, BoxNoteAndEntryField) {
  plat::ScriptKeys({kBreak});
  auto run = plat::RunHeadless({}, RenameFormProgram);
  EXPECT_EQ(run.exitCode, 255);
  for (size_t i = 0; i < kRenameBox.size(); ++i)
    EXPECT_EQ(plat::ScreenRow(6 + static_cast<int>(i)), kRenameBox[i]) << "row " << 6 + i;
  // The prompt in the standard colours, the entry field (columns 41 to 52)
  // waiting in the enhanced ones; "^C" stands in its first two cells.
  EXPECT_EQ(plat::AttrRow(18).substr(22, 58), Repeat("1F", 29));
  EXPECT_EQ(plat::AttrRow(18).substr(80, 24), "1F1F70707070707070707070");
  EXPECT_EQ(ReadFile("DEFAULT.REC"), kOld);
}

TEST_F(AppRenameForm, RenameLeavesTheCursorOnRow25) {
  plat::ScriptKeys(Cat({Typed("new.rec"), {kEnter, Key('x')}}));
  auto run = plat::RunHeadless({}, []() -> int {
    StartUp();
    MergeOutput output;
    Widgets widgets;
    RenameMergeFile(output, widgets.messages, widgets.form);
    uint8_t key = 0;
    PromptKey("", key);  // where the cursor stands when the dialog returns
    plat::Halt(plat::CursorRow() * 100 + plat::CursorCol());
  });
  EXPECT_EQ(run.exitCode, 2501);
  EXPECT_EQ(ReadFile("NEW.REC"), kOld);
  EXPECT_FALSE(Exists("DEFAULT.REC"));
  // The renaming notice took the NOTE box away and is gone itself; the form
  // stays, its field back in the standard colours.
  EXPECT_EQ(plat::ScreenRow(18), "         ║ New filename for DEFAULT.REC new.rec                      ║");
  EXPECT_EQ(plat::AttrRow(18).substr(80, 24), Repeat("07", 12));
  for (int r = 7; r <= 14; ++r)
    EXPECT_EQ(plat::ScreenRow(r), "         ║" + std::string(59, ' ') + "║") << r;
}

}  // namespace
