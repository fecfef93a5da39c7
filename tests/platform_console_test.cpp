// The console driver on screen memory: window, cursor, control bytes, wrap
// and scroll, line insertion and deletion, as pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "tests/exit_code_of.h"

namespace {

// Fills rows 1..rows, columns 1..cols with `ch` on attribute 07h, so the
// pictures show which cells the console touched.
void Fill(int cols, int rows, char ch) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) plat::ScreenMemory()[plat::CellOffset(c, r)] = uint8_t(ch);
}

// Rows 1..n, each as its text and its first `cols` attributes (an empty
// attribute text: not checked).
void ExpectRows(const std::vector<std::string>& text, const std::vector<std::string>& attrs, int cols) {
  for (size_t i = 0; i < text.size(); ++i) {
    int row = int(i) + 1;
    EXPECT_EQ(plat::ScreenRow(row), text[i]) << "row " << row;
    if (i < attrs.size() && !attrs[i].empty()) {
      EXPECT_EQ(plat::AttrRow(row).substr(0, size_t(cols) * 2), attrs[i]) << "row " << row;
    }
  }
}

class PlatformConsole : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessReset(); }
};

TEST_F(PlatformConsole, ResetLeavesBlanksOnLightGreyAndAFullScreenWindow) {
  EXPECT_EQ(plat::ScreenRowRaw(25), std::string(80, ' '));
  std::string grey;
  for (int i = 0; i < 80; ++i) grey += "07";
  EXPECT_EQ(plat::AttrRow(1), grey);
  EXPECT_EQ(plat::AttrRow(25), grey);
  plat::ConsoleWindow w = plat::GetWindow();
  EXPECT_EQ(w.left, 1);
  EXPECT_EQ(w.top, 1);
  EXPECT_EQ(w.right, 80);
  EXPECT_EQ(w.bottom, 25);
  EXPECT_EQ(plat::WhereX(), 1);
  EXPECT_EQ(plat::WhereY(), 1);
  EXPECT_EQ(plat::TextAttr(), 0x07);
}

TEST_F(PlatformConsole, WritingWrapsAndScrollsInsideTheWindowOnly) {
  Fill(9, 5, '.');
  plat::SetWindow(3, 2, 7, 4);
  plat::SetTextAttr(0x1F);
  plat::Write("ABCDEFGHIJKLMNOPQ");
  ExpectRows({".........", "..FGHIJ..", "..KLMNO..", "..PQ   ..", "........."},
             {"070707070707070707", "07071F1F1F1F1F0707", "07071F1F1F1F1F0707", "07071F1F1F1F1F0707",
              "070707070707070707"},
             9);
  EXPECT_EQ(plat::WhereX(), 3);
  EXPECT_EQ(plat::WhereY(), 3);
  EXPECT_EQ(plat::CursorCol(), 5);
  EXPECT_EQ(plat::CursorRow(), 4);
}

TEST_F(PlatformConsole, WritingTheLastCellOfTheScreenScrollsIt) {
  plat::Write("top");
  plat::GotoXY(80, 25);
  plat::Write("Z");
  EXPECT_EQ(plat::ScreenRow(1), "");  // "top" scrolled away
  EXPECT_EQ(plat::ScreenRow(24), std::string(79, ' ') + "Z");
  EXPECT_EQ(plat::ScreenRow(25), "");
  EXPECT_EQ(plat::CursorCol(), 1);
  EXPECT_EQ(plat::CursorRow(), 25);
}

TEST_F(PlatformConsole, ControlBytes) {
  // LF keeps the column, CR returns to column 1, BS steps back, BEL only rings.
  plat::Write("AB\nC\rD\bE\x07");
  EXPECT_EQ(plat::ScreenRow(1), "AB");
  EXPECT_EQ(plat::ScreenRow(2), "E C");
  EXPECT_EQ(plat::BellCount(), 1);
  EXPECT_EQ(plat::WhereX(), 2);
  // Backspace stops at the window's left edge.
  plat::Write("\r\b\bX");
  EXPECT_EQ(plat::ScreenRow(2), "X C");
  // Every other control byte is a character cell with its glyph.
  plat::GotoXY(1, 3);
  plat::Write(std::string("\x01\x09\x0B\x0C\x1A\x1B\x00", 7));
  EXPECT_EQ(plat::ScreenRow(3), "☺○♂♀→←");
  EXPECT_EQ(plat::CellChar(7, 3), 0x00);
  EXPECT_EQ(plat::WhereX(), 8);
}

TEST_F(PlatformConsole, LineFeedAtTheBottomScrollsWithoutReturning) {
  plat::SetWindow(1, 1, 10, 2);
  plat::WriteLn("one");
  plat::Write("two\nX");
  EXPECT_EQ(plat::ScreenRow(1), "two");
  EXPECT_EQ(plat::ScreenRow(2), "   X");
  EXPECT_EQ(plat::ScreenRow(3), "");
}

TEST_F(PlatformConsole, CursorAndWindowRules) {
  plat::SetWindow(11, 6, 20, 10);
  EXPECT_EQ(plat::CursorCol(), 11);  // a new window homes the cursor
  EXPECT_EQ(plat::CursorRow(), 6);
  plat::GotoXY(10, 5);
  EXPECT_EQ(plat::CursorCol(), 20);
  EXPECT_EQ(plat::CursorRow(), 10);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{11, 1}, {1, 6}, {0, 1}, {1, 0}}) {
    plat::GotoXY(x, y);  // outside the window: no move
    EXPECT_EQ(plat::WhereX(), 10) << x << "," << y;
    EXPECT_EQ(plat::WhereY(), 5) << x << "," << y;
  }
  // Invalid rectangles are ignored and keep the window and the cursor.
  for (auto w : std::vector<std::vector<int>>{{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {5, 1, 4, 25},
                                             {1, 5, 80, 4}}) {
    plat::SetWindow(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(plat::GetWindow().left, 11);
    EXPECT_EQ(plat::GetWindow().bottom, 10);
    EXPECT_EQ(plat::CursorCol(), 20);
  }
  plat::SetWindow(80, 25, 80, 25);  // one cell is a window
  EXPECT_EQ(plat::GetWindow().left, 80);
}

TEST_F(PlatformConsole, ClrScrAndClrEolUseTheTextAttribute) {
  Fill(8, 4, '#');
  plat::SetWindow(2, 2, 6, 3);
  plat::SetTextAttr(0x4E);
  plat::GotoXY(2, 2);
  plat::ClrScr();
  EXPECT_EQ(plat::WhereX(), 1);
  EXPECT_EQ(plat::WhereY(), 1);
  plat::Write("ab");
  plat::SetWindow(1, 1, 6, 4);
  plat::SetTextAttr(0x70);
  plat::GotoXY(4, 4);
  plat::ClrEol();
  ExpectRows({"########", "#ab   ##", "#     ##", "###   ##"},
             {"0707070707070707", "074E4E4E4E4E0707", "074E4E4E4E4E0707", "0707077070700707"}, 8);
  EXPECT_EQ(plat::WhereX(), 4);  // ClrEol keeps the cursor
}

TEST_F(PlatformConsole, InsLineAndDelLineShiftOnlyInsideTheWindow) {
  for (int r = 1; r <= 5; ++r) {
    plat::GotoXY(1, r);
    plat::Write(std::string(8, char('0' + r)));
  }
  plat::SetWindow(2, 2, 6, 5);
  plat::SetTextAttr(0x17);
  plat::GotoXY(3, 2);  // absolute row 3
  plat::InsLine();
  ExpectRows({"11111111", "22222222", "3     33", "43333344", "54444455"},
             {"", "", "0717171717170707", "0707070707070707"}, 8);
  EXPECT_EQ(plat::WhereX(), 3);
  EXPECT_EQ(plat::WhereY(), 2);
  plat::GotoXY(1, 1);  // absolute row 2
  plat::DelLine();
  ExpectRows({"11111111", "2     22", "33333333", "44444444", "5     55"},
             {"", "0717171717170707", "", "", "0717171717170707"}, 8);
}

TEST_F(PlatformConsole, OutputActsOnAPendingCtrlBreakFirst) {
  plat::Write("abc");
  plat::NoteBreak();
  EXPECT_EQ(testexit::ExitCodeOf([] { plat::Write("xyz"); }), 255);
  EXPECT_EQ(plat::ScreenRow(1), "abc^C");
  EXPECT_EQ(plat::CursorRow(), 2);
  EXPECT_EQ(plat::CursorCol(), 1);
  EXPECT_FALSE(plat::BreakPending());
}

}  // namespace
