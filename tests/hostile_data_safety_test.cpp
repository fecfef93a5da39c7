// Data safety through the whole program, headless: on every way out, the
// folder holds exactly what it held before, apart from DEFAULT.REC written
// after "O" (or a fresh one after the rename) and the old file under its new
// name. Nothing else is created, left behind, truncated or followed through
// a link.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app_run.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

const char kOld[] = "old merge data\r\n";
const char kNew[] = "@TEMPLATE{\r\n<NAME>}\r\n\r\n@DATA\r\n\r\nAnn\r\n\r\n";

// Every entry under the folder: a file with its bytes, a link with its
// target, a directory.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& dir) {
  Snapshot s;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(dir).string();  // links not followed
    if (it->is_symlink()) {
      s[rel] = "link " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      s[rel] = "dir";
    } else {
      s[rel] = "file " + Bytes(dbf::ReadBytes(it->path().string()));
    }
  }
  return s;
}

std::string Show(const Snapshot& s) {
  std::string out;
  for (const auto& [name, what] : s) out += "  " + name + ": " + what.substr(0, 40) + "\n";
  return out;
}

class HostileDataSafety : public AppRun {
 protected:
  void SetUp() override {
    AppRun::SetUp();
    dbf::Table t;
    t.fields = {{"NAME", 'C', 8, 0}};
    t.records = {{{"Ann"}, false}};
    Table("T.DBF", t);
    t.records.clear();
    Table("EMPTY.DBF", t);
    std::vector<uint8_t> bad = dbf::Build(t);
    bad[0] = 0x30;
    dbf::WriteBytes(Path("BAD.DBF"), bad);
    WriteFile("PRECIOUS.TXT", "precious\r\n");
    fs::create_symlink("PRECIOUS.TXT", Path("LINKED.REC"));
    fs::create_symlink("NOWHERE.TXT", Path("DANGLING.REC"));
    fs::create_directory(Path("SUB"));
    WriteFile("SUB/INSIDE.REC", "inside\r\n");
    WriteFile("K.REC", "keep\r\n");
    WriteFile("Other.Rec", "other\r\n");
  }
};

enum class Change { None, Overwritten, Renamed, RenamedAndNew };

struct Path_ {
  const char* what;
  std::vector<std::string> args;
  std::vector<ScriptedKey> keys;
  int exitCode;
  Change change;
  const char* renamedTo = "NEW.REC";
};

std::vector<ScriptedKey> Rename(const std::string& name, std::vector<ScriptedKey> after) {
  return Cat({{Key('r')}, Typed(name), {kEnter}, after});
}

TEST_F(HostileDataSafety, EveryWayOutLeavesTheFolderAsItShould) {
  const std::vector<Path_> paths = {
      {"Esc at the warning", {"T"}, {kEsc}, 0, Change::None},
      {"E at the warning", {"T"}, {Key('e')}, 0, Change::None},
      {"Ctrl+C at the warning", {"T"}, {kBreak}, 255, Change::None},
      {"Esc in the name field", {"T"}, {Key('r'), Key('x'), kEsc}, 0, Change::None},
      {"a bad name, then N", {"T"}, Rename("ABCDEFGHI", {Key('n')}), 0, Change::None},
      {"a name in a missing folder, then N", {"T"}, Rename("NO/SUCH/X.REC", {Key('n')}), 0, Change::None},
      {"a taken name, then Esc", {"T"}, Rename("t.dbf", {kEsc}), 0, Change::None},
      {"a taken name in another case, then N", {"T"}, Rename("other.rec", {Key('n')}), 0, Change::None},
      {"the name of a link, then N", {"T"}, Rename("linked.rec", {Key('n')}), 0, Change::None},
      {"the name of a dangling link, then N", {"T"}, Rename("dangling.rec", {Key('n')}), 0, Change::None},
      {"a file's name in a folder, then N", {"T"}, Rename("sub/inside.rec", {Key('n')}), 0, Change::None},
      {"O, then a table that is refused", {"BAD"}, {Key('o')}, 210, Change::None},
      {"a missing table, before any question", {"NOPE"}, {}, 2, Change::None},
      {"O, then an empty table", {"EMPTY"}, {Key('o'), Key('x')}, 0, Change::None},
      {"O, then Esc in the pick list", {}, {Key('o'), kEsc}, 0, Change::None},
      {"O, then Esc in the tag list", {"T"}, {Key('o'), kEsc}, 0, Change::None},
      {"O, then Ctrl+C in the tag list", {"T"}, {Key('o'), kBreak}, 255, Change::None},
      {"O and a conversion", {"T"}, {Key('o'), kEnter, Key('n')}, 0, Change::Overwritten},
      {"renamed, then a table that is refused", {"BAD"}, Rename("new.rec", {}), 210, Change::Renamed},
      {"renamed, then Esc in the tag list", {"T"}, Rename("new.rec", {kEsc}), 0, Change::Renamed},
      // DEFAULT.REC is renamed within its folder only; nothing is tried
      // (K.REC here, SUB) for a name with a folder in it.
      {"a name in a folder, its bare name taken here, then N", {"T"}, Rename("sub/k.rec", {Key('n')}), 0,
       Change::None},
      {"the name of a folder, then N", {"T"}, Rename("sub", {Key('n')}), 0, Change::None},
      {"renamed and a conversion", {"T"}, Rename("new.rec", {kEnter, Key('n')}), 0, Change::RenamedAndNew},
  };
  for (const Path_& p : paths) {
    SCOPED_TRACE(p.what);
    plat::HeadlessReset();
    fs::remove(Path("NEW.REC"));
    WriteFile("DEFAULT.REC", kOld);
    const Snapshot before = Take(dir);
    auto run = Run(p.args, p.keys);
    EXPECT_EQ(run.exitCode, p.exitCode) << Screen();
    EXPECT_EQ(plat::KeysLeft(), 0u);
    Snapshot expected = before;
    if (p.change == Change::Overwritten) expected["DEFAULT.REC"] = std::string("file ") + kNew;
    if (p.change == Change::Renamed || p.change == Change::RenamedAndNew) {
      expected.erase("DEFAULT.REC");
      expected[p.renamedTo] = std::string("file ") + kOld;
    }
    if (p.change == Change::RenamedAndNew) expected["DEFAULT.REC"] = std::string("file ") + kNew;
    const Snapshot after = Take(dir);
    EXPECT_EQ(after, expected) << "after:\n" << Show(after) << "expected:\n" << Show(expected);
  }
}

}  // namespace
