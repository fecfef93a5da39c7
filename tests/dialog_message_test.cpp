// The message box as pictures: lines, centring, the bottom edge, no-wait
// boxes, the key set, the time-out and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/message.h"
#include "platform/backend.h"
#include "platform/pc.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "tests/screen_test_support.h"

namespace {

using screentest::At;
using screentest::ExpectRows;
using screentest::Snapshot;
using screentest::StartDialogScreen;
using screentest::Take;

void ExpectScreen(const Snapshot& want) {
  Snapshot now = Take();
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(now.text[size_t(r)], want.text[size_t(r)]) << "row " << r + 1;
    EXPECT_EQ(now.attrs[size_t(r)], want.attrs[size_t(r)]) << "row " << r + 1;
  }
}

// A patterned screen, so that whatever a box leaves behind shows.
void Pattern() {
  for (int r = 1; r <= 25; ++r)
    PutStrAttr(Text(std::string(80, char('a' + r % 26))), uint8_t(r), 1, uint8_t(0x10 + r % 7));
}

class DialogMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDialogScreen();
    RowFirstCoords = false;
    ExplodeMode = 2;
  }
  void TearDown() override {
    plat::SetDelayObserver(nullptr);
    FreeWindowStack();
  }
  MessageBoxes boxes;
};

TEST_F(DialogMessage, OneLineInTheMiddleInItsColours) {
  boxes.SetMessageColors(15, 4, 14, 1);
  boxes.SetMessageBox(255, 1, "");
  EXPECT_EQ(boxes.MessageBox("Hello", NoWaitKey), 0);
  ExpectRows(9, {"", At(36, "┌───────┐"), At(36, "│ Hello │"), At(36, "└───────┘"), ""});
  std::string attrs;
  for (int c = 1; c <= 80; ++c)
    attrs += c >= 38 && c <= 42 ? "1E" : c >= 36 && c <= 44 ? "4F" : "07";
  EXPECT_EQ(plat::AttrRow(11), attrs);
  EXPECT_EQ(boxes.OpenMessageCount(), 1);
}

TEST_F(DialogMessage, SeveralLinesLeftAlignedOrCentred) {
  struct Case {
    const char* text;
    std::vector<std::string> rows;  // rows 9..13
  };
  const Case cases[] = {
      {"Line one;2;Third line",
       {At(34, "┌────────────┐"), At(34, "│ Line one   │"), At(34, "│ 2          │"),
        At(34, "│ Third line │"), At(34, "└────────────┘")}},
      {"CENTERTEXTLine one;2;Third line",
       {At(34, "┌────────────┐"), At(34, "│  Line one  │"), At(34, "│     2      │"),
        At(34, "│ Third line │"), At(34, "└────────────┘")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    boxes.MessageBox(c.text, NoWaitKey);
    ExpectRows(9, c.rows);
    boxes.CloseMessage();
    ExpectRows(9, {"", "", "", "", ""});
  }
}

TEST_F(DialogMessage, CentreWordInSmallLettersKeepsTheBlanksBeforeIt) {
  boxes.SetMessageBox(255, 2, " NOTE ");
  boxes.MessageBox("Do you agree?;Yes or no          centertext", NoWaitKey);
  ExpectRows(8, {"", At(29, "╔════════ NOTE ═══════╗"), At(29, "║    Do you agree?    ║"),
                 At(29, "║ Yes or no           ║"), At(29, "╚═════════════════════╝"), ""});
}

TEST_F(DialogMessage, BoxAtTheBottomEdgeMovesUpForThatCallOnly) {
  boxes.SetMessageBox(24, 1, "");
  boxes.MessageBox("a;b;c", NoWaitKey);
  ExpectRows(20, {"", At(38, "┌───┐"), At(38, "│ a │"), At(38, "│ b │"), At(38, "│ c │"),
                  At(38, "└───┘")});
  boxes.CloseMessage();
  boxes.MessageBox("x", NoWaitKey);
  ExpectRows(22, {"", At(38, "┌───┐"), At(38, "│ x │"), At(38, "└───┘")});
}

TEST_F(DialogMessage, NoWaitBoxIsRemovedByTheNextCallAndByCloseMessage) {
  Pattern();
  Snapshot before = Take();
  boxes.SetMessageBox(3, 0xC1, "");
  boxes.MessageBox("First", NoWaitKey);
  const std::string first = "│ First │";
  EXPECT_EQ(plat::ScreenRow(4).substr(35, first.size()), first);
  // A line longer than 76 characters is cut; its box spans the whole width.
  boxes.SetMessageBox(15, 0xC1, "");
  boxes.MessageBox(Text(std::string(90, 'x')), NoWaitKey);
  EXPECT_EQ(boxes.OpenMessageCount(), 1);
  EXPECT_EQ(WindowStackDepth(), 1);
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(plat::ScreenRowRaw(r), before.text[size_t(r - 1)]);
  EXPECT_EQ(plat::ScreenRow(16), "│ " + std::string(76, 'x') + " │");
  boxes.CloseMessage();
  EXPECT_EQ(boxes.OpenMessageCount(), 0);
  EXPECT_EQ(WindowStackDepth(), 0);
  ExpectScreen(before);
  // Nothing left open: nothing is popped (no empty-stack report on row 1).
  boxes.CloseMessage();
  ExpectScreen(before);
}

TEST_F(DialogMessage, KeySetAnswers) {
  struct Case {
    const char* keys;
    std::vector<plat::ScriptedKey> script;
    uint8_t want;
  };
  const Case cases[] = {
      {"YN\x1b", {plat::Key('x'), plat::Scan(0x3B), plat::Scan(0x48), plat::Key('y')}, 'Y'},
      {"YN\x1b", {plat::Key('\x1b')}, 27},
      {"yn", {plat::Key('N')}, 'N'},
      {"", {plat::Key('q')}, 'Q'},
      {"", {plat::Scan(0x3B)}, 0},
  };
  Pattern();
  Snapshot before = Take();
  plat::SetCursorShape(0x0607);
  plat::GotoXY(5, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    plat::ScriptKeys(c.script);
    EXPECT_EQ(boxes.MessageBox("Sure?", c.keys), c.want);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_FALSE(KeyAvailable());
    ExpectScreen(before);
    EXPECT_EQ(plat::CursorShape(), 0x0607);
    EXPECT_EQ(plat::WhereX(), 5);
    EXPECT_EQ(plat::WhereY(), 7);
    EXPECT_EQ(WindowStackDepth(), 0);
    EXPECT_FALSE(RowFirstCoords);
  }
}

TEST_F(DialogMessage, NoWaitCursorShapes) {
  plat::SetCursorShape(0x0607);
  boxes.MessageBox("Working", NoWaitKey);
  EXPECT_EQ(plat::CursorShape(), 0x0607);
  boxes.MessageBox("Working", NoWaitHidden);
  EXPECT_EQ(plat::CursorShape(), 0x2020);
  boxes.CloseMessage();
  EXPECT_EQ(plat::CursorShape(), 0x0607);
}

std::vector<std::string> seen;
uint16_t shapeSeen = 0;
void SeeBox(unsigned) {
  if (!seen.empty()) return;
  for (int r = 9; r <= 13; ++r) seen.push_back(plat::ScreenRow(r));
  shapeSeen = plat::CursorShape();
}

TEST_F(DialogMessage, TimeOut) {
  struct Case {
    const char* text;
    std::vector<plat::ScriptedKey> script;  // times relative to the start
    uint8_t want;
    uint64_t minMs, maxMs;
    std::string shown;  // row 11
  };
  const Case cases[] = {
      {"Saving TIMEOUT=3 now", {}, 0, 2900, 3200, At(34, "│ Saving now │")},
      {"Saving TIMEOUT=3 now", {{uint16_t('n'), 1000}}, 'N', 1000, 1200, At(34, "│ Saving now │")},
      // Six characters without a blank after the word: no seconds, only the word goes.
      {"Hi TIMEOUT=123456", {}, 0, 0, 200, At(34, "│ Hi 123456 │")},
  };
  plat::SetDelayObserver(SeeBox);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    seen.clear();
    uint64_t t0 = plat::NowMs();
    std::vector<plat::ScriptedKey> script = c.script;
    for (auto& k : script) k.atMs += t0;
    plat::ScriptKeys(script);
    plat::SetCursorShape(0x0607);
    EXPECT_EQ(boxes.MessageBox(c.text, "YN"), c.want);
    uint64_t elapsed = plat::NowMs() - t0;
    EXPECT_GE(elapsed, c.minMs);
    EXPECT_LE(elapsed, c.maxMs);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2], c.shown);
    EXPECT_EQ(shapeSeen, 0x2020);
    EXPECT_EQ(plat::CursorShape(), 0x0607);
    EXPECT_EQ(plat::ScreenRow(11), "");
  }
}

TEST_F(DialogMessage, OptionWordsOnlyFromTheirOwnArgument) {
  boxes.SetMessageBox(255, 1, "");
  // The text is shown as given, option words and all; the options centre.
  EXPECT_EQ(boxes.MessageBoxWith("centertext", "a TIMEOUT=0 ;centertext", NoWaitKey), 0);
  ExpectRows(8, {"", At(33, "┌──────────────┐"), At(33, "│ a TIMEOUT=0  │"), At(33, "│  centertext  │"),
                 At(33, "└──────────────┘"), ""});
  boxes.CloseMessage();
  // A time-out given apart ends the wait; one in the text does not.
  plat::ScriptKeys({{uint16_t('y'), plat::NowMs() + 5000}});
  EXPECT_EQ(boxes.MessageBoxWith("TIMEOUT=1 ", "Wait", "YN"), 0);
  EXPECT_EQ(boxes.MessageBoxWith("", "TIMEOUT=1 ", "YN"), 'Y');
}

TEST_F(DialogMessage, EmptyTextDrawsNothingButClosesAnOpenBox) {
  EXPECT_EQ(boxes.MessageBox("", "YN"), 0);
  EXPECT_EQ(boxes.MessageBox("centertext", ""), 0);
  EXPECT_EQ(plat::ScreenRow(11), "");
  boxes.MessageBox("Open", NoWaitKey);
  EXPECT_NE(plat::ScreenRow(11), "");
  EXPECT_EQ(boxes.MessageBox("", ""), 0);
  EXPECT_EQ(plat::ScreenRow(11), "");
  EXPECT_EQ(boxes.OpenMessageCount(), 0);
}

TEST_F(DialogMessage, MonochromeCursorIsSavedAsItsRealShape) {
  plat::Bios().videoMode = 7;
  plat::SetCursorShape(0x0607);
  boxes.MsgSaveCursor();
  MsgHideCursor();
  EXPECT_EQ(plat::CursorShape(), 0x2020);
  boxes.MsgRestoreCursor();
  EXPECT_EQ(plat::CursorShape(), 0x0C0D);
}

}  // namespace
