// The text left in the terminal when full-screen mode ends: screen rows 1 to
// the cursor row, as glyphs or ASCII stand-ins.
#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Put(int col, int row, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) plat::ScreenMemory()[plat::CellOffset(col + int(i), row)] = uint8_t(bytes[i]);
}

TEST(TerminalFinalScreen, RowsUpToTheCursorTrimmed) {
  struct Case {
    const char* name;
    int cursorRow, cursorCol;
    bool utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"halt_box_cursor_below", 4, 1, true, "\nProgram halted.\n\xe2\x95\x94\xe2\x95\x90\xc3\xa9\n"},
      {"text_on_cursor_row", 3, 5, true, "\nProgram halted.\n\xe2\x95\x94\xe2\x95\x90\xc3\xa9\n"},
      {"ascii_stand_ins", 3, 1, false, "\nProgram halted.\n+-e\n"},
      {"cleared_screen", 1, 1, true, ""},
  };
  for (const Case& c : cases) {
    plat::HeadlessReset();
    for (int r = 1; r <= plat::kRows; ++r) Put(1, r, std::string(80, ' '));
    Put(1, 2, "Program halted.   ");
    Put(1, 3, "\xc9\xcd\x82");
    Put(1, 25, "never shown: below the cursor");
    plat::GotoXY(c.cursorCol, c.cursorRow);
    EXPECT_EQ(plat::term::FinalScreenText(c.utf8), c.expected) << c.name;
  }
}

}  // namespace
