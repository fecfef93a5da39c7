// The result viewer on DEFAULT.REC files of known lines: pages of 21
// lines, the pause on row 25 (after the last line too), Esc, long lines, and
// the file closed on every way out.
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/viewer.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

class AppViewer : public AppRun {
 protected:
  std::string written;
  plat::TextFile mergeFile;

  void SetUp() override {
    AppRun::SetUp();
    StartUp();
    SetColors(15, 1, 0, 7);
  }
  void TearDown() override {
    plat::TextDiscard(&mergeFile);
    AppRun::TearDown();
  }
  // DEFAULT.REC complete and closed, as the writer leaves it, holding these lines.
  void Merge(const std::vector<std::string>& lines) {
    plat::TextAssign(&mergeFile, "DEFAULT.REC");
    ASSERT_EQ(plat::TextRewrite(&mergeFile), 0);
    written.clear();
    for (const auto& l : lines) {
      ASSERT_EQ(plat::TextWriteLn(&mergeFile, l), 0);
      written += l + "\r\n";
    }
    ASSERT_EQ(plat::TextClose(&mergeFile), 0);
  }
  static std::vector<std::string> Numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("L" + std::to_string(i));
    return v;
  }
  void ExpectClosedAndComplete() {
    EXPECT_FALSE(mergeFile.open);
    EXPECT_EQ(ReadFile("DEFAULT.REC"), written);
  }
  // The keys after the answer arrive later than the answer, as a person types
  // them: the viewer empties the keyboard buffer before it lists.
  static std::vector<ScriptedKey> Later(std::vector<ScriptedKey> keys) {
    uint64_t at = plat::NowMs() + 1000;
    for (auto& k : keys) k.atMs = at += 1000;
    return keys;
  }
};

void ExpectRows(int from, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(plat::ScreenRow(from + static_cast<int>(i)), rows[i]) << "row " << from + i;
}

TEST_F(AppViewer, AnyAnswerButYSkipsTheListing) {
  for (ScriptedKey answer : {Key('n'), kEnter, kEsc, Scan(0x3B)}) {
    Merge(Numbered(3));
    plat::ClrScr();
    plat::ScriptKeys({answer});
    ViewMergeFile(mergeFile);
    EXPECT_EQ(plat::ScreenRow(1), "Do you wish to view the DEFAULT.REC file just created Y/N ?");
    EXPECT_EQ(plat::ScreenRow(2), "");
    ExpectClosedAndComplete();
    EXPECT_EQ(plat::KeysLeft(), 0u);
  }
}

TEST_F(AppViewer, AShortFileWaitsAtItsEndForAnyKeyOrEsc) {
  for (ScriptedKey last : {Key('x'), kEsc, Scan(0x50)}) {
    Merge(Numbered(10));
    plat::ScriptKeys(Cat({{Key('y')}, Later({last})}));
    ViewMergeFile(mergeFile);
    ExpectRows(1, Numbered(10));
    EXPECT_EQ(plat::ScreenRow(11), "");
    EXPECT_EQ(plat::ScreenRow(24), "");
    EXPECT_EQ(plat::ScreenRow(25), "Press any key to continue, ESC = Exit");
    EXPECT_EQ(plat::KeysLeft(), 0u);
    ExpectClosedAndComplete();
  }
}

TEST_F(AppViewer, TwentyOneLinesPauseOnRow25) {
  Merge(Numbered(21));
  plat::ScriptKeys(Cat({{Key('Y')}, Later({kEsc})}));
  ViewMergeFile(mergeFile);
  ExpectRows(1, Numbered(21));
  EXPECT_EQ(plat::ScreenRow(22), "");
  EXPECT_EQ(plat::ScreenRow(25), "Press any key to continue, ESC = Exit");
  ExpectClosedAndComplete();
}

TEST_F(AppViewer, AKeyAtTheLastPauseClearsAndShowsNothingMore) {
  Merge(Numbered(21));
  plat::ScriptKeys(Cat({{Key('Y')}, Later({Key('x')})}));
  ViewMergeFile(mergeFile);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(plat::ScreenRow(r), "") << r;
  EXPECT_EQ(plat::KeysLeft(), 0u);
  ExpectClosedAndComplete();
}

TEST_F(AppViewer, FortyFiveLinesMakeThreePagesTheLastOneWaits) {
  Merge(Numbered(45));
  plat::ScriptKeys(Cat({{Key('y')}, Later({Key('x'), Scan(0x50), Key('q')})}));
  ViewMergeFile(mergeFile);
  ExpectRows(1, {"L43", "L44", "L45", ""});
  EXPECT_EQ(plat::ScreenRow(25), "Press any key to continue, ESC = Exit");
  EXPECT_EQ(plat::KeysLeft(), 0u);
  ExpectClosedAndComplete();
}

TEST_F(AppViewer, EscAtTheFirstPauseStops) {
  Merge(Numbered(45));
  plat::ScriptKeys(Cat({{Key('y')}, Later({kEsc})}));
  ViewMergeFile(mergeFile);
  ExpectRows(1, Numbered(21));
  EXPECT_EQ(plat::ScreenRow(25), "Press any key to continue, ESC = Exit");
  EXPECT_EQ(plat::KeysLeft(), 0u);
  ExpectClosedAndComplete();
}

TEST_F(AppViewer, LongLinesTakeSeveralRowsButCountAsOne) {
  std::vector<std::string> lines = Numbered(21);
  lines[0] = std::string(100, 'A');
  lines[1] = std::string(300, 'B');  // only the first 255 characters are read
  Merge(lines);
  plat::ScriptKeys(Cat({{Key('y')}, Later({kEsc})}));
  ViewMergeFile(mergeFile);
  // 2 + 4 + 19 rows fill the screen; the line end after L21 scrolls it up one
  // row, so the first row of A is gone.
  ExpectRows(1, {std::string(20, 'A'), std::string(80, 'B'), std::string(80, 'B'),
                 std::string(80, 'B'), std::string(15, 'B'), "L3"});
  EXPECT_EQ(plat::ScreenRow(24), "L21");
  EXPECT_EQ(plat::ScreenRow(25), "Press any key to continue, ESC = Exit");
  ExpectClosedAndComplete();
}

TEST_F(AppViewer, KeysTypedAheadAreDiscardedBeforeTheListing) {
  Merge(Numbered(21));
  // Everything typed with the answer goes; the pause waits for the later key.
  plat::ScriptKeys(Cat({{Key('y'), Key('a'), Scan(0x48), kEsc}, Later({Key('x')})}));
  ViewMergeFile(mergeFile);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(plat::ScreenRow(1), "");  // the key at the pause was x, not Esc
  ExpectClosedAndComplete();
}

TEST_F(AppViewer, FlushKeyboardTakesAPendingScanCodeToo) {
  plat::ScriptKeys({Scan(0x50), Key('a')});
  FlushKeyboard();
  EXPECT_FALSE(KeyAvailable());
}

}  // namespace
