// Hostile file names in the folder: whatever bytes a table's name holds, the
// pick list offers it and choosing it opens exactly that file, never another
// one whose name is a part of it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app_run.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

const char kRight[] = "@TEMPLATE{\r\n<MARK>}\r\n\r\n@DATA\r\n\r\nright\r\n\r\n";

class HostileNames : public AppRun {
 protected:
  void Marked(const std::string& name, const std::string& mark) {
    dbf::Table t;
    t.fields = {{"MARK", 'C', 10, 0}};
    t.records = {{{mark}, false}};
    Table(name, t);
  }
  // A folder of just this table ("right") and decoys ("wrong") named like
  // parts of it; the table is picked from the list and converted.
  void PickAndConvert(const std::string& name) {
    plat::HeadlessReset();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    Marked(name, "right");
    for (const char* decoy : {"X.DBF", "X Y.DBF", ".DBF"}) Marked(decoy, "wrong");
    // The list is in byte order and hides names starting with "."; the bar
    // starts on the first.
    std::vector<std::string> listed;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string()[0] != '.') listed.push_back(e.path().filename().string());
    std::sort(listed.begin(), listed.end());
    const int at = int(std::find(listed.begin(), listed.end(), name) - listed.begin());
    auto run = Run({}, Cat({{kHome}, Times(at, kDown), {kEnter, kEnter, Key('n')}}));
    EXPECT_EQ(run.exitCode, 0) << Screen();
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("DEFAULT.REC"), kRight);
  }
};

TEST_F(HostileNames, ThePickedTableIsTheOneOpened) {
  const std::vector<std::string> names = {
      "a\nb.dbf",         "\x01\x02\x7f.dbf", "\xff\xfe\x80.dbf", "\xc3\xa9 \xc3\xbc.DBF",
      "*.dbf",            "?.dbf",            "x.dbf.dbf",        "x  y.dbf",  // two blanks stay two
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    PickAndConvert(name);
  }
}

// A name of 255 bytes, the longest the file system takes, makes a path
// longer than a path text holds: it is refused, never cut to another name.
TEST_F(HostileNames, LongestNameIsRefusedWithCode3) {
  const std::string name = std::string(251, 'L') + ".dbf";
  Marked(name, "right");
  auto run = Run({}, {kEnter});
  EXPECT_EQ(run.exitCode, 3) << Screen();
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

TEST_F(HostileNames, NameHoldingTheWordAliasOpensThatTable) {
  for (const char* name : {"x alias y.dbf", "x alias  alias y.dbf"}) {
    SCOPED_TRACE(name);
    PickAndConvert(name);
  }
}

// Named on the command line, with the word where the pick list (*.DBF) would
// not offer it: at the end, after the extension, with an alias-like word.
TEST_F(HostileNames, ArgumentHoldingTheWordAliasOpensThatTable) {
  for (const char* name : {"x.dbf alias", "x.dbf ALIAS y", "x alias.dbf", "x alias"}) {
    SCOPED_TRACE(name);
    plat::HeadlessReset();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const std::string file = std::string(name) + (fs::path(name).has_extension() ? "" : ".DBF");
    Marked(file, "right");
    for (const char* decoy : {"X.DBF", "X"}) Marked(decoy, "wrong");
    auto run = Run({name}, {kEnter, Key('n')});
    EXPECT_EQ(run.exitCode, 0) << Screen();
    EXPECT_EQ(ReadFile("DEFAULT.REC"), kRight);
  }
}

TEST_F(HostileNames, NameWithLeadingBlanksOpensThatTable) { PickAndConvert("  .dbf"); }

TEST_F(HostileNames, ArgumentPathBeyond255CharactersIsRefusedNotCut) {
  const size_t keep = 255 - (plat::FullPath(Path("x")).size() - 1);  // name characters that fit
  const std::string name = "a.b" + std::string(252, 'L');
  Marked(name, "right");
  Marked(name.substr(0, keep), "wrong");
  auto run = Run({name}, {kEnter, Key('n')});
  EXPECT_EQ(run.exitCode, 3) << Screen();
  EXPECT_FALSE(Exists("DEFAULT.REC"));
}

}  // namespace
