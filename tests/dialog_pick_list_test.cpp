// The file pick list in a scratch directory: the fitted window, scrolling,
// the "No Files" box, the option words and what PickFile returns.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "dialogs/file_list.h"
#include "dialogs/list_engine.h"
#include "dialogs/pick_list.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"
#include "runtime/country_text.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "base/text_helpers.h"
#include "screen/activity.h"
#include "tests/screen_test_support.h"
#include "tests/exit_code_of.h"

namespace {

using screentest::At;
using screentest::Rep;
using screentest::StartDialogScreen;

namespace fs = std::filesystem;

// Pictures taken at each key wait of the list.
std::vector<std::vector<std::string>> shots;
void Shoot() {
  std::vector<std::string> rows{""};
  for (int r = 1; r <= 25; ++r) rows.push_back(plat::ScreenRow(r));
  shots.push_back(rows);
}

// Screen cells of a UTF-8 picture text.
size_t Cells(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

// A row of the program's window, solid-block frame from column 2, with
// `inner` cells between the frame columns.
std::string FileRow(const std::string& name, int inner = 14) {
  return At(2, "█ " + name + std::string(size_t(inner - 1) - Cells(name), ' ') + "█");
}

class DialogPickList : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDialogScreen();
    RowFirstCoords = false;
    ExplodeMode = 2;
    shots.clear();
    pickList.Window().keyWait = Shoot;
    oldDir = fs::current_path().string();
    dir = dbf::ScratchDir("pick");
    ASSERT_EQ(plat::ChDir(dir), 0);
    pickList.SetPickColors(15, 2, 0, 7);
    pickList.SetPickWindow(2, 5, 14, 15, 0x43, " Databases ");
  }
  void TearDown() override {
    plat::SetHeapBudget(SIZE_MAX);
    plat::ChDir(oldDir);
    dbf::RemoveTree(dir);
  }
  PickList pickList;
  void Touch(const std::string& name) { std::ofstream(dir + "/" + name) << "x"; }
  std::string oldDir, dir;
};

TEST_F(DialogPickList, ThreeFilesSortedInAFittedWindow) {
  for (const char* n : {"B.DBF", "A.DBF", "AB.DBF", "NOTES.TXT"}) Touch(n);
  plat::ScriptKeys({plat::Key('\r')});
  EXPECT_EQ(pickList.PickFile("*.DBF"), "A.DBF");
  ASSERT_EQ(shots.size(), 1u);
  const auto& s = shots[0];
  EXPECT_EQ(s[4], "");
  EXPECT_EQ(s[5], At(2, "█▀▀ Databases ▀█"));
  EXPECT_EQ(s[6], FileRow("A.DBF"));
  EXPECT_EQ(s[7], FileRow("AB.DBF"));
  EXPECT_EQ(s[8], FileRow("B.DBF"));
  EXPECT_EQ(s[9], At(2, "█" + Rep("▄", 14) + "█"));
  EXPECT_EQ(s[10], "");
  // The window settings are back as they were.
  EXPECT_EQ(pickList.Window().bottom, 14);
  EXPECT_EQ(pickList.Window().right, 13);
  EXPECT_EQ(pickList.Window().textWidth, 11);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "");
}

TEST_F(DialogPickList, TwelveFilesKeepTheWindowAndScroll) {
  for (int i = 1; i <= 12; ++i) Touch("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DBF");
  std::vector<plat::ScriptedKey> keys(9, plat::Scan(0x50));
  keys.push_back(plat::Key('\r'));
  plat::ScriptKeys(keys);
  EXPECT_EQ(pickList.PickFile("*.DBF"), "F10.DBF");
  ASSERT_EQ(shots.size(), 10u);
  const auto& first = shots[0];
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(first[size_t(5 + i)], FileRow("F0" + std::to_string(i) + ".DBF"));
  EXPECT_EQ(first[15], At(2, "█" + Rep("▄", 11) + "▄↓▄█"));
  const auto& last = shots[9];
  EXPECT_EQ(last[6], FileRow("F02.DBF"));
  EXPECT_EQ(last[14], FileRow("F10.DBF"));
  EXPECT_EQ(last[15], At(2, "█" + Rep("▄", 11) + "↑↓▄█"));
  EXPECT_EQ(last[16], "");
}

TEST_F(DialogPickList, NoFilesBoxWaitsForEsc) {
  for (int r = 1; r <= 25; ++r) PutStrAttr(Text(std::string(80, '.')), uint8_t(r), 1, 0x07);
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(plat::ScreenRowRaw(r) + plat::AttrRow(r));
  plat::ScriptKeys({plat::Key('\r'), plat::Key('x'), plat::Scan(0x48), plat::Key('\x1b')});
  EXPECT_EQ(pickList.PickFile("*.DBF"), "");
  EXPECT_EQ(plat::KeysLeft(), 0u);
  ASSERT_FALSE(shots.empty());
  const auto& s = shots[0];
  EXPECT_EQ(s[5], "." + std::string("█▀Press <Esc>█") + std::string(65, '.'));
  EXPECT_EQ(s[6], "." + std::string("█No Files    █") + std::string(65, '.'));
  EXPECT_EQ(s[7], "." + std::string("█") + Rep("▄", 12) + "█" + std::string(65, '.'));
  EXPECT_EQ(s[8], std::string(80, '.'));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRowRaw(r) + plat::AttrRow(r), before[size_t(r - 1)]);
}

TEST_F(DialogPickList, DirectoryPartComesBeforeTheWholeChosenName) {
  fs::create_directory(dir + "/data");
  std::ofstream(dir + "/data/My Table.dbf") << "x";
  // The argument is upper-cased; the stored name keeps its case and its blank.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"data\\*.dbf", "DATA\\My Table.dbf"},
      {"  data/*.DBF  ", "DATA/My Table.dbf"},
      {dir + "/data/*.dbf", Upper(Text(dir)).str() + "/DATA/My Table.dbf"},
      {"*.DBF", ""},
  };
  for (const auto& [arg, want] : cases) {
    SCOPED_TRACE(arg);
    shots.clear();
    plat::ScriptKeys({want.empty() ? plat::Key('\x1b') : plat::Key('\r')});
    EXPECT_EQ(pickList.PickFile(Text(arg)).str(), want);
    ASSERT_FALSE(shots.empty());
    if (!want.empty()) {
      EXPECT_EQ(shots[0][6], FileRow("My Table.dbf"));
    }
  }
}

TEST_F(DialogPickList, LongAndUtf8NamesAreShownWhole) {
  // customers-2023.dbf (18 characters) widens the window to 20 inner cells.
  // é has a code page 437 glyph; the snowman and a byte that is not UTF-8
  // show as "?". The chosen entry is its name on disk.
  const std::string donnees = "donn\xC3\xA9" "es.dbf";
  for (const std::string& n : {std::string("customers-2023.dbf"), std::string("customers-2024.dbf"), donnees,
                               std::string("snow\xE2\x98\x83.dbf"), std::string("x\xFF.dbf"), std::string("A.DBF")})
    Touch(n);
  plat::ScriptKeys({plat::Scan(0x50), plat::Scan(0x50), plat::Scan(0x50), plat::Key('\r')});
  EXPECT_EQ(pickList.PickFile("*.DBF").str(), donnees);
  const auto& s = shots[0];
  EXPECT_EQ(s[5], At(2, "█" + Rep("▀", 5) + " Databases " + Rep("▀", 4) + "█"));
  EXPECT_EQ(s[6], FileRow("A.DBF", 20));
  EXPECT_EQ(s[7], FileRow("customers-2023.dbf", 20));
  EXPECT_EQ(s[8], FileRow("customers-2024.dbf", 20));
  EXPECT_EQ(s[9], FileRow("données.dbf", 20));
  EXPECT_EQ(s[10], FileRow("snow?.dbf", 20));
  EXPECT_EQ(s[11], FileRow("x?.dbf", 20));
  EXPECT_EQ(s[12], At(2, "█" + Rep("▄", 20) + "█"));
  EXPECT_EQ(pickList.Window().right, 13);  // the settings are back

  // A name longer than the screen is wide: the window reaches column 80.
  shots.clear();
  Touch(std::string(100, 'b') + ".dbf");
  plat::ScriptKeys({plat::Key('\x1b')});
  EXPECT_EQ(pickList.PickFile("*.DBF"), "");
  EXPECT_EQ(shots[0][5], At(2, "█" + Rep("▀", 33) + " Databases " + Rep("▀", 33) + "█"));
  EXPECT_EQ(shots[0][7], FileRow(std::string(75, 'b'), 77));
}

TEST_F(DialogPickList, SeedOpensTheListOnThatFile) {
  for (const char* n : {"Alpha.dbf", "Customer.dbf", "Zeta.dbf"}) Touch(n);
  struct Case {
    const char* arg;
    const char* want;
  };
  const Case cases[] = {
      {"*.dbf seed=customer.dbf", "Customer.dbf"},
      {"*.DBF", "Customer.dbf"},  // no options: the seed of the last call stays
      {"*.DBF SEED=MISSING.DBF", "Alpha.dbf"},
      {"*.DBF NORMAL", "Alpha.dbf"},  // options without the word: no seed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    plat::ScriptKeys({plat::Key('\r')});
    EXPECT_EQ(pickList.PickFile(c.arg), c.want);
  }
}

TEST_F(DialogPickList, NoExtensionShowsStemsAndGivesTheMasksExtensionBack) {
  for (const char* n : {"Alpha.dbf", "beta.DBF", "two.dots.dbf"}) Touch(n);
  pickList.SetPickWindow(2, 5, 14, 15, 0x43, " Files ");
  plat::ScriptKeys({plat::Scan(0x50), plat::Scan(0x50), plat::Key('\r')});
  EXPECT_EQ(pickList.PickFile("*.dbf noextension"), "two.dots.DBF");
  const auto& s = shots[0];
  EXPECT_EQ(s[5], At(2, "█▀▀ Files ▀█"));
  EXPECT_EQ(s[6], FileRow("Alpha", 10));
  EXPECT_EQ(s[7], FileRow("beta", 10));
  EXPECT_EQ(s[8], FileRow("two.dots", 10));
  EXPECT_EQ(s[9], At(2, "█" + Rep("▄", 10) + "█"));
}

TEST_F(DialogPickList, AttributeOptionWords) {
  Touch("plain.dbf");
  Touch(".hidden.dbf");
  Touch("locked.dbf");
  fs::permissions(dir + "/locked.dbf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir + "/folder.dbf");
  struct Case {
    const char* arg;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"*.DBF", {"plain.dbf"}},
      {"*.DBF READONLY", {"locked.dbf"}},
      {"*.DBF HIDDEN", {".hidden.dbf"}},
      {"*.DBF DIRECTORY", {"folder.dbf"}},
      {"*.DBF READONLY NORMAL", {"locked.dbf", "plain.dbf"}},
      {"*.DBF ANYFILE", {".hidden.dbf", "folder.dbf", "locked.dbf"}},  // a plain file has no bit
      {"*.DBF ANYFILE NORMAL", {".hidden.dbf", "folder.dbf", "locked.dbf", "plain.dbf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    shots.clear();
    plat::ScriptKeys({plat::Key('\r')});
    EXPECT_EQ(pickList.PickFile(c.arg).str(), c.listed[0]);
    ASSERT_EQ(shots.size(), 1u);
    for (size_t i = 0; i < c.listed.size(); ++i) EXPECT_EQ(shots[0][6 + i], FileRow(c.listed[i]));
    EXPECT_EQ(shots[0][6 + c.listed.size()], At(2, "█" + Rep("▄", 14) + "█"));
  }
}

TEST_F(DialogPickList, EscReturnsNothing) {
  Touch("A.DBF");
  plat::ScriptKeys({plat::Key('\x1b')});
  EXPECT_EQ(pickList.PickFile("*.DBF"), "");
}

TEST_F(DialogPickList, NoMemoryForAnEntryHalts) {
  Touch("A.DBF");
  Touch("B.DBF");
  // No room for the array of entries; room for it and the first name only.
  for (size_t budget : {sizeof(FileEntry), 64 * sizeof(FileEntry) + 6}) {
    SCOPED_TRACE(budget);
    InitErrors();
    plat::SetHeapBudget(plat::HeapInUse() + budget);
    EXPECT_EQ(testexit::ExitCodeOf([this] { pickList.PickFile("*.DBF"); }), 217);
    plat::SetHeapBudget(SIZE_MAX);
    EXPECT_EQ(ErrorCode, 217);
    EXPECT_EQ(plat::ScreenRow(4), "[PickFile]");  // the halt screen's context line
  }
}

TEST_F(DialogPickList, FortyThousandTablesAreAllListedInByteOrder) {
  // Created in an order that is not the sorted one; the last ten start with
  // Z, beyond the 32,767th entry.
  constexpr int kFiles = 40000;
  auto nameOf = [](int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%05d.DBF", n < kFiles - 10 ? 'T' : 'Z', n);
    return std::string(name);
  };
  for (int i = 0; i < kFiles; ++i) {
    int fd = ::creat((dir + "/" + nameOf(int((int64_t(i) * 7919) % kFiles))).c_str(), 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const size_t heapBefore = plat::HeapInUse();
  {
    FileList files;
    files.ScanFiles(Text(), Text("*.DBF"), 0, false);
    EXPECT_EQ(files.SortFileList(Text()), 1);
    ASSERT_EQ(files.FileCount(), kFiles);
    for (int i = 1; i <= kFiles; ++i) ASSERT_EQ(files.FileName(i).str(), nameOf(i - 1)) << i;
  }
  EXPECT_EQ(plat::HeapInUse(), heapBefore);  // the list's end gives its blocks back

  // "z" jumps to the first Z table: the page ends on it.
  plat::ScriptKeys({plat::Key('z'), plat::Key('\r')});
  EXPECT_EQ(pickList.PickFile("*.DBF"), Text(nameOf(kFiles - 10)));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0][6], FileRow(nameOf(0)));
  EXPECT_EQ(shots[1][6], FileRow(nameOf(kFiles - 18)));
  EXPECT_EQ(shots[1][14], FileRow(nameOf(kFiles - 10)));
  EXPECT_EQ(plat::HeapInUse(), heapBefore);
}

}  // namespace
