#include <gtest/gtest.h>

#include <string>

#include "entry/prompt.h"
#include "platform/backend.h"
#include "platform/pc.h"
#include "runtime/keyboard.h"
#include "screen/direct.h"

namespace {

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    InitKeyboard();
    ResetPromptState();
  }
};

TEST_F(PromptTest, WritesAtTheCursorInTheTextAttribute) {
  plat::GotoXY(3, 2);
  plat::SetTextAttr(0x1E);
  plat::ScriptKeys({plat::Key(27)});
  uint8_t key = 0xAA;
  PromptKey(Text("Press a key"), key);
  EXPECT_EQ(key, 27);
  EXPECT_EQ(plat::ScreenRow(2), "  Press a key");
  std::string expected = "0707";
  for (int i = 0; i < 11; ++i) expected += "1E";
  for (int i = 13; i < 80; ++i) expected += "07";
  EXPECT_EQ(plat::AttrRow(2), expected);
  EXPECT_EQ(plat::CursorCol(), 14);
  EXPECT_EQ(plat::CursorRow(), 2);
}

TEST_F(PromptTest, ExtendedKeyGivesZeroAndLeavesNothing) {
  plat::ScriptKeys({plat::Scan(59)});  // F1
  uint8_t key = 0xAA;
  PromptKey(Text(""), key);
  EXPECT_EQ(key, 0);
  EXPECT_FALSE(KeyAvailable());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(plat::ScreenRow(row), "");
  EXPECT_EQ(plat::CursorCol(), 1);
  EXPECT_EQ(plat::CursorRow(), 1);
}

TEST_F(PromptTest, KeyTypedBeforeThePromptIsRead) {
  plat::ScriptKeys({plat::Key('y'), plat::Scan(80), plat::Key('n')});
  uint8_t key = 0;
  PromptKey(Text("?"), key);
  EXPECT_EQ(key, 'y');
  PromptKey(Text("?"), key);
  EXPECT_EQ(key, 0);
  PromptKey(Text("?"), key);
  EXPECT_EQ(key, 'n');
  EXPECT_EQ(plat::ScreenRow(1), "???");
}

struct BeepCase {
  int16_t count;
  uint16_t length;
  uint64_t ms;  // tones and the gaps between them
};

TEST_F(PromptTest, BeepKeepsToneAndGapTimingAndRingsOnce) {
  const BeepCase cases[] = {{1, 100, 100}, {3, 100, 500}, {10, 10, 190}, {0, 100, 0}, {-4, 100, 0}};
  for (const BeepCase& c : cases) {
    Beeper beeper;
    beeper.SetBeep(880, c.count, c.length);
    int bells = plat::BellCount();
    uint64_t before = plat::NowMs();
    beeper.Beep();
    EXPECT_EQ(plat::NowMs() - before, c.ms) << c.count << " x " << c.length;
    EXPECT_EQ(plat::BellCount() - bells, c.count > 0 ? 1 : 0) << c.count;
  }
}

TEST_F(PromptTest, BeepIsSilentUntilSet) {
  uint64_t before = plat::NowMs();
  Beeper().Beep();
  EXPECT_EQ(plat::NowMs(), before);
  EXPECT_EQ(plat::BellCount(), 0);
}

TEST_F(PromptTest, CursorShapesByVideoMode) {
  struct Case {
    uint8_t mode;
    uint16_t normal, insert;
  };
  const Case cases[] = {{3, 0x0607, 0x0407}, {7, 0x0C0D, 0x070D}, {2, 0x0607, 0x0407}};
  for (const Case& c : cases) {
    plat::Bios().videoMode = c.mode;
    InitCursorShapes();
    EXPECT_EQ(NormalCursorShape, c.normal) << int(c.mode);
    EXPECT_EQ(InsertCursorShape, c.insert) << int(c.mode);
    InsertMode = false;
    ShowCursor();
    EXPECT_EQ(plat::CursorShape(), c.normal);
    InsertMode = true;
    ShowCursor();
    EXPECT_EQ(plat::CursorShape(), c.insert);
    HideCursor();
    EXPECT_EQ(plat::CursorShape(), 0x2020);
  }
}

TEST_F(PromptTest, SavedShapeOnMonochromeReadsColourDefaultAsMono) {
  const uint16_t savedSegment = VideoSegment;
  struct Case {
    uint16_t segment, shown, saved;
  };
  const Case cases[] = {{0xB000, 0x0607, 0x0C0D}, {0xB000, 0x0B0C, 0x0B0C}, {0xB800, 0x0607, 0x0607},
                        {0xB800, 0x0407, 0x0407}};
  for (const Case& c : cases) {
    VideoSegment = c.segment;
    plat::SetCursorShape(c.shown);
    uint16_t shape = 0;
    SaveCursorShape(shape);
    EXPECT_EQ(shape, c.saved) << std::hex << c.segment << " " << c.shown;
    HideCursor();
    RestoreCursorShape(shape);
    EXPECT_EQ(plat::CursorShape(), c.saved);
  }
  VideoSegment = savedSegment;
}

}  // namespace
