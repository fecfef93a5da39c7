// The colour set: composing attributes, the console's current colour and
// the colour stack with its two halts.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "tests/exit_code_of.h"

namespace {
// The halt screen shows the context somewhere in its box.
bool HaltScreenShows(const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (plat::ScreenRow(r).find(text) != std::string::npos) return true;
  return false;
}

class ScreenColors : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    InitErrors();
    InitKeyboard();
    InitDirectScreen();
    InitColors();
  }
  void TearDown() override { InitColors(); }
};
}  // namespace

TEST_F(ScreenColors, StartUpValuesFollowTheConsole) {
  plat::SetTextAttr(0x1F);
  InitColors();
  EXPECT_EQ(Colors.StdAttr, 0x07);
  EXPECT_EQ(Colors.EnhAttr, 0x70);
  EXPECT_EQ(Colors.SelectAttr, 0);
  EXPECT_EQ(Colors.CurrentAttr, 0x1F);
  EXPECT_EQ(ExplodeMode, 2);
  EXPECT_EQ(ExplodeDelay, 20);
  EXPECT_TRUE(ClearInside);
}

TEST_F(ScreenColors, SetColorsComposesAndSetsTheConsoleColour) {
  struct Case { uint8_t fg, bg, efg, ebg, std, enh; };
  const Case cases[] = {
      {14, 1, 1, 7, 0x1E, 0x71},
      {20, 0, 7, 0, 0x84, 0x07},    // 16 or more: low nibble plus blink
      {15, 9, 31, 15, 0x1F, 0xFF},  // background masked to 3 bits
      {0, 0, 0, 0, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SetColors(c.fg, c.bg, c.efg, c.ebg);
    EXPECT_EQ(Colors.StdAttr, c.std) << int(c.fg) << "," << int(c.bg);
    EXPECT_EQ(Colors.EnhAttr, c.enh) << int(c.efg) << "," << int(c.ebg);
    EXPECT_EQ(Colors.CurrentAttr, c.std);
    EXPECT_EQ(plat::TextAttr(), c.std);
  }
}

TEST_F(ScreenColors, GetColorsShowsBlinkAsBrightBackground) {
  SetColors(20, 3, 14, 1);
  uint8_t fg = 0, bg = 0, efg = 0, ebg = 0;
  GetColors(fg, bg, efg, ebg);
  EXPECT_EQ(fg, 4);
  EXPECT_EQ(bg, 11);
  EXPECT_EQ(efg, 14);
  EXPECT_EQ(ebg, 1);
}

TEST_F(ScreenColors, SelectColorIsUnmasked) {
  SetSelectColor(15, 9);
  EXPECT_EQ(Colors.SelectAttr, 0x9F);
  SetSelectColor(3, 0);
  EXPECT_EQ(Colors.SelectAttr, 0x03);
}

TEST_F(ScreenColors, PushSetPopRestoresAllFourAttributes) {
  SetColors(14, 1, 1, 7);
  SetSelectColor(15, 4);
  SetCurrentAttr(0x2A);
  PushColors();
  SetColors(20, 0, 7, 0);
  SetSelectColor(0, 0);
  PushColors();
  SetColors(1, 2, 3, 4);
  EXPECT_EQ(ColorStackDepth(), 2);

  PopColors();
  EXPECT_EQ(Colors.StdAttr, 0x84);
  EXPECT_EQ(Colors.SelectAttr, 0x00);
  EXPECT_EQ(Colors.CurrentAttr, 0x84);
  PopColors();
  EXPECT_EQ(Colors.StdAttr, 0x1E);
  EXPECT_EQ(Colors.EnhAttr, 0x71);
  EXPECT_EQ(Colors.SelectAttr, 0x4F);
  EXPECT_EQ(Colors.CurrentAttr, 0x2A);
  EXPECT_EQ(plat::TextAttr(), 0x2A);
  EXPECT_EQ(ColorStackDepth(), 0);
}

TEST_F(ScreenColors, PopOnEmptyStackHaltsWith217) {
  SetColors(14, 1, 1, 7);
  EXPECT_EQ(testexit::ExitCodeOf([] { PopColors(); }), 217);
  EXPECT_EQ(ErrorCode, 217);
  EXPECT_TRUE(HaltScreenShows("Empty Colors Stack [PopColors]"));
  EXPECT_EQ(Colors.StdAttr, 0x1E);
}

TEST_F(ScreenColors, PushWithoutMemoryHaltsWith217AndPushesNothing) {
  size_t base = plat::HeapInUse();
  plat::SetHeapBudget(base + 8);
  EXPECT_EQ(testexit::ExitCodeOf([] { PushColors(); }), 217);
  EXPECT_TRUE(HaltScreenShows("[PushColors]"));
  EXPECT_EQ(ColorStackDepth(), 0);
  EXPECT_EQ(plat::HeapInUse(), base);
}

TEST_F(ScreenColors, PoppedNodesGoBackToTheHeap) {
  size_t base = plat::HeapInUse();
  for (int i = 0; i < 5; ++i) PushColors();
  EXPECT_GT(plat::HeapInUse(), base);
  for (int i = 0; i < 5; ++i) PopColors();
  EXPECT_EQ(plat::HeapInUse(), base);
}
