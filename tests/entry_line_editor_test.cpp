// The line editor: key scripts against the buffer they leave and the way
// the entry ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/data_entry_init.h"
#include "entry/get_table.h"
#include "entry/line_editor.h"
#include "entry/prompt.h"
#include "platform/backend.h"
#include "platform/pc.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "tests/screen_test_support.h"

namespace {

using plat::Key;
using plat::Scan;
using plat::ScriptedKey;

const ScriptedKey kEnter = Key(13);
const ScriptedKey kBs = Key(8);
const ScriptedKey kEsc = Key(27);
const ScriptedKey kLeft = Scan(0x4B);
const ScriptedKey kRight = Scan(0x4D);
const ScriptedKey kUp = Scan(0x48);
const ScriptedKey kDown = Scan(0x50);
const ScriptedKey kHome = Scan(0x47);
const ScriptedKey kEnd = Scan(0x4F);
const ScriptedKey kPgUp = Scan(0x49);
const ScriptedKey kPgDn = Scan(0x51);
const ScriptedKey kIns = Scan(0x52);
const ScriptedKey kDel = Scan(0x53);
const ScriptedKey kShiftTab = Scan(0x0F);
const ScriptedKey kCtrlEnd = Scan(0x75);
ScriptedKey Ctrl(char letter) { return Key(static_cast<char>(letter - 'A' + 1)); }

std::vector<ScriptedKey> Keys(std::initializer_list<std::vector<ScriptedKey>> parts) {
  std::vector<ScriptedKey> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
std::vector<ScriptedKey> Typed(const std::string& s) {
  std::vector<ScriptedKey> k;
  for (char c : s) k.push_back(Key(c));
  return k;
}
std::vector<ScriptedKey> Times(int n, ScriptedKey key) { return std::vector<ScriptedKey>(n, key); }

class EntryEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    screentest::StartEntryScreen();
  }
  GetTable gets;
};

struct EditCase {
  const char* name;
  const char* initial;
  std::vector<ScriptedKey> keys;
  bool escape;
  const char* expected;  // the 12 characters the variable holds afterwards
  int exitCode;
};

TEST_F(EntryEditor, KeyScriptsGiveBufferAndExitCode) {
  const std::vector<EditCase> cases = {
      {"overwrite replaces the first character", "ABC", Keys({Typed("X"), {kEnter}}), false,
       "XBC         ", 0},
      {"insert pushes the last character off", "ABCDEFGHIJKL", Keys({{kIns}, Typed("X"), {kEnter}}),
       false, "XABCDEFGHIJK", 0},
      {"second Ins goes back to overwrite", "ABCDEFGHIJKL",
       Keys({{kIns, kIns}, Typed("X"), {kEnter}}), false, "XBCDEFGHIJKL", 0},
      {"typing past the last cell ends the entry", "", Typed("ABCDEFGHIJKL"), false, "ABCDEFGHIJKL",
       0},
      {"Backspace at the first position does nothing", "ABC", {kBs, kEnter}, false, "ABC         ",
       0},
      {"Backspace deletes left of the cursor", "ABC", {kRight, kRight, kBs, kEnter}, false,
       "AC          ", 0},
      {"Del closes the gap with a blank at the end", "ABCDEFGHIJKL", {kRight, kDel, kEnter}, false,
       "ACDEFGHIJKL ", 0},
      {"^G deletes like Del", "ABC", {Ctrl('G'), kEnter}, false, "BC          ", 0},
      {"^T deletes a word of letters and digits, not the blank", "AB1 CD", {Ctrl('T'), kEnter},
       false, " CD         ", 0},
      {"^T on a blank deletes blanks up to the word", "AB   CD", {kRight, kRight, Ctrl('T'), kEnter},
       false, "ABCD        ", 0},
      {"^T stops at a character that is no letter", "AB-CD", {Ctrl('T'), kEnter}, false,
       "-CD         ", 0},
      {"^T takes accented letters as letters", "\x82\x9A\xA4 Z", {Ctrl('T'), kEnter}, false,
       " Z          ", 0},
      {"^Y on the first position blanks the field", "ABCDEF", {Ctrl('Y'), kEnter}, false,
       "            ", 0},
      {"^Y blanks from the cursor on", "ABCDEF", {kRight, kRight, Ctrl('Y'), kEnter}, false,
       "AB          ", 0},
      {"^U undoes this visit's edits and homes", "ABC", Keys({Typed("XY"), {Ctrl('U')}, Typed("Z"), {kEnter}}),
       false, "ZBC         ", 0},
      {"^A from D reaches A", "AB CD", Keys({Times(4, kRight), {Ctrl('A')}, Typed("x"), {kEnter}}),
       false, "xB CD       ", 0},
      {"^F from A reaches C", "AB CD", Keys({{Ctrl('F')}, Typed("x"), {kEnter}}), false,
       "AB xD       ", 0},
      {"^F from C reaches D", "AB CD", Keys({Times(3, kRight), {Ctrl('F')}, Typed("x"), {kEnter}}),
       false, "AB Cx       ", 0},
      {"^F in a blank field stays at the start", "", Keys({{Ctrl('F')}, Typed("x"), {kEnter}}), false,
       "x           ", 0},
      {"^A between words reaches the word before", "AB CD EF",
       Keys({Times(6, kRight), {Ctrl('A')}, Typed("x"), {kEnter}}), false, "AB xD EF    ", 0},
      {"End stops after the last non-blank", "AB", Keys({{kEnd}, Typed("x"), {kEnter}}), false,
       "ABx         ", 0},
      {"End in a full field is the last cell", "ABCDEFGHIJKL", Keys({{kEnd}, Typed("x")}), false,
       "ABCDEFGHIJKx", 0},
      {"Home goes back to the start", "ABC", Keys({{kRight, kRight, kHome}, Typed("x"), {kEnter}}),
       false, "xBC         ", 0},
      {"Right from the last cell leaves forwards", "ABC", Keys({Times(12, kRight)}), false,
       "ABC         ", 0},
      {"Left at the first position of field 1", "ABC", Keys({Typed("x"), {kLeft, kLeft}}), false,
       "xBC         ", 254},
      {"Up on field 1", "ABC", {kUp}, false, "ABC         ", 254},
      {"Shift-Tab on field 1", "ABC", {kShiftTab}, false, "ABC         ", 254},
      {"^E on field 1", "ABC", {Ctrl('E')}, false, "ABC         ", 254},
      {"PgUp from inside the field", "ABC", {kRight, kRight, kPgUp}, false, "ABC         ", 254},
      {"PgDn from inside the field", "ABC", {kRight, kPgDn}, false, "ABC         ", 255},
      {"Down leaves the last field forwards", "ABC", {kDown}, false, "ABC         ", 0},
      {"Tab is Down", "ABC", {Key(9)}, false, "ABC         ", 0},
      {"^J is Enter", "ABC", {Key(10)}, false, "ABC         ", 0},
      {"^W ends the entry", "ABC", Keys({Typed("x"), {Ctrl('W')}}), false, "xBC         ", 0},
      {"Ctrl-End ends the entry", "ABC", {kRight, kCtrlEnd}, false, "ABC         ", 0},
      {"^Q stores what was typed", "ABC", Keys({Typed("x"), {Ctrl('Q')}}), false, "xBC         ", 1},
      {"Esc before EnableEscape is ignored", "ABC", Keys({{kEsc}, Typed("x"), {kEnter}}), false,
       "xBC         ", 0},
      {"Esc after EnableEscape stores and ends", "ABC", Keys({Typed("x"), {kEsc}}), true,
       "xBC         ", 2},
      {"^R with a single field ends the entry", "ABC", Keys({Typed("x"), {Ctrl('R')}}), false,
       "xBC         ", 0},
      {"^C with a single field ends the entry", "ABC", Keys({Typed("x"), {Ctrl('C')}}), false,
       "xBC         ", 0},
      {"F1, Alt-X, Ctrl-PgDn and Ctrl-Left do nothing", "ABC",
       Keys({{Scan(0x3B), Scan(0x2D), Scan(0x76), Scan(0x73), Ctrl('B'), Ctrl('Z'), Ctrl('L')},
             Typed("x"), {kEnter}}),
       false, "xBC         ", 0},
      {"Ctrl-N is typed as a character", "ABC", {Key(14), kEnter}, false, "\x0E" "BC         ", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    InsertMode = false;
    GetTable form;
    if (c.escape) form.EnableEscape();
    Text var = c.initial;
    form.SayGet(12, 18, "Name ", var, 6, 12, 0);
    plat::ScriptKeys(c.keys);
    form.ReadGets();
    EXPECT_EQ(var.str(), std::string(c.expected));
    EXPECT_EQ(form.GetExitCode(), c.exitCode);
    EXPECT_EQ(plat::KeysLeft(), 0u);
    EXPECT_EQ(form.GetCount(), 0);
  }
}

TEST_F(EntryEditor, InsShowsTheInsertCursorShapeAndBack) {
  Text var = "ABC";
  gets.SayGet(1, 1, "", var, 6, 12, 0);
  int field = 1;
  plat::ScriptKeys({kIns, Ctrl('W')});
  EditGet(gets, 1, field);
  EXPECT_TRUE(InsertMode);
  EXPECT_EQ(plat::CursorShape(), InsertCursorShape);
  EXPECT_EQ(plat::CursorShape(), 0x0407);

  field = 1;
  plat::ScriptKeys({kIns, Ctrl('W')});
  EditGet(gets, 1, field);
  EXPECT_FALSE(InsertMode);
  EXPECT_EQ(plat::CursorShape(), 0x0607);
  EXPECT_EQ(field, 2);  // an ending key puts the field number past the last field
}

TEST_F(EntryEditor, FieldPastColumn80ContinuesOnTheNextRow) {
  Text var = "";
  gets.SayGet(70, 5, "", var, 6, 20, 0);  // columns 70 to 89
  int field = 1;
  plat::ScriptKeys(Keys({Typed("ABCDEFGHIJKL"), {Ctrl('W')}}));
  EditGet(gets, 1, field);
  // Eleven cells on row 5, the other nine at the start of row 6.
  EXPECT_EQ(plat::ScreenRow(5), std::string(69, ' ') + "ABCDEFGHIJK");
  EXPECT_EQ(plat::ScreenRow(6), "L");
  // Shown painted again when left: the enhanced attribute on all twenty cells.
  EXPECT_EQ(plat::AttrRow(5).substr(138), "7070707070707070707070");
  EXPECT_EQ(plat::AttrRow(6).substr(0, 20), "70707070707070707007");
  // After the twelfth character the cursor stands on column 82: row 6, column 2.
  EXPECT_EQ(plat::CursorCol(), 2);
  EXPECT_EQ(plat::CursorRow(), 6);
  EXPECT_EQ(var.str(), "ABCDEFGHIJKL        ");
}

class EntryThreeFields : public EntryEditor {
 protected:
  Text a = "AAA", b = "BBB", c = "CCC";
  void Register() {
    gets.SayGet(1, 1, "A ", a, 6, 5, 0);
    gets.SayGet(1, 2, "B ", b, 6, 5, 0);
    gets.SayGet(1, 3, "C ", c, 6, 5, 0);
  }
};

TEST_F(EntryThreeFields, MovesBetweenFields) {
  struct Case {
    const char* name;
    std::vector<ScriptedKey> keys;
    const char *a, *b, *c;
    int exitCode;
  };
  const std::vector<Case> cases = {
      // Enter, Enter, Up back to field 2 on its first cell, then through to the end.
      {"Up returns to the previous field's start", Keys({{kEnter, kEnter, kUp}, Typed("x"), {kEnter, kDown}}),
       "AAA  ", "xBB  ", "CCC  ", 0},
      {"Down in the last field ends with 0", {kDown, kDown, kDown}, "AAA  ", "BBB  ", "CCC  ", 0},
      {"^R from field 3 continues in field 1",
       Keys({{kEnter, kEnter, Ctrl('R')}, Typed("x"), {Ctrl('W')}}), "xAA  ", "BBB  ", "CCC  ", 0},
      // A field never visited keeps its variable as it was.
      {"^C from field 1 continues in field 3", Keys({{Ctrl('C')}, Typed("x"), {Ctrl('W')}}), "AAA  ",
       "BBB", "xCC  ", 0},
      {"Up from field 2, then from field 1, gives 254", {kEnter, kUp, kUp}, "AAA  ", "BBB  ", "CCC", 254},
      {"PgDn ends from field 2", Keys({{kEnter}, Typed("x"), {kPgDn}}), "AAA  ", "xBB  ", "CCC", 255},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    a = "AAA";
    b = "BBB";
    c = "CCC";
    Register();
    plat::ScriptKeys(k.keys);
    gets.ReadGets();
    EXPECT_EQ(a.str(), k.a);
    EXPECT_EQ(b.str(), k.b);
    EXPECT_EQ(c.str(), k.c);
    EXPECT_EQ(gets.GetExitCode(), k.exitCode);
    EXPECT_EQ(plat::KeysLeft(), 0u);
  }
}

}  // namespace
