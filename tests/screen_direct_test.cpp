// Direct screen writing: cells, attributes, the row-first convention,
// window-relative writers, the block end and the multitasker refresh.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/pc.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/draw_box.h"
#include "tests/screen_test_support.h"

namespace {

using screentest::Attrs;

void StartScreen() {
  plat::HeadlessReset();
  InitDirectScreen();
  InitColors();
}

}  // namespace

TEST(ScreenDirect, PutStrAttrWritesCellsAndRunsOnPastColumn80) {
  StartScreen();
  PutStrAttr("Hi", 3, 5, 0x1E);
  PutStrAttr("ABCDE", 10, 78, 0x4F);
  EXPECT_EQ(plat::ScreenRow(3), "    Hi");
  EXPECT_EQ(plat::AttrRow(3), Attrs({{4, 0x07}, {2, 0x1E}}));
  EXPECT_EQ(plat::ScreenRow(10), std::string(77, ' ') + "ABC");
  EXPECT_EQ(plat::ScreenRow(11), "DE");
  EXPECT_EQ(plat::AttrRow(11), Attrs({{2, 0x4F}}));
  EXPECT_EQ(ScreenOffset(1, 1), 0);
  EXPECT_EQ(ScreenOffset(25, 80), 24 * 160 + 79 * 2);
}

TEST(ScreenDirect, PutAttrKeepsCharactersAndStopsAtTheEndOfScreenMemory) {
  StartScreen();
  PutStrAttr("abcdef", 2, 1, 0x07);
  PutAttr(3, 2, 2, 0x70);
  EXPECT_EQ(plat::ScreenRow(2), "abcdef");
  EXPECT_EQ(plat::AttrRow(2), Attrs({{1, 0x07}, {3, 0x70}}));

  // Row 205 holds only 64 cells of the 32 KiB block; the rest is dropped.
  uint8_t* mem = plat::ScreenMemory();
  PutStrAttr(Text(std::string(30, 'Z')), 205, 60, 0x1F);
  PutAttr(200, 205, 60, 0x2F);
  for (size_t off = 204 * 160 + 59 * 2; off < plat::kVideoBytes; off += 2) {
    EXPECT_EQ(mem[off], 'Z');
    EXPECT_EQ(mem[off + 1], 0x2F);
  }
  // Row 0 lies before the block: nothing written at all.
  PutStrAttr("Q", 0, 1, 0x1F);
  PutAttr(1, 0, 1, 0x1F);
  EXPECT_EQ(plat::ScreenRow(1), "");
}

TEST(ScreenDirect, ConvertRowColTurnsAndClamps) {
  struct Case { uint8_t rowsByte, row, col, wantCol, wantRow; };
  const Case cases[] = {
      {24, 0, 0, 1, 1},      {24, 4, 9, 10, 5},    {24, 200, 90, 80, 25},
      {24, 255, 255, 80, 25}, {24, 24, 79, 80, 25}, {49, 200, 0, 1, 50},
  };
  for (const Case& c : cases) {
    StartScreen();
    plat::Bios().rowsByte = c.rowsByte;
    uint8_t first = c.row, second = c.col;
    ConvertRowCol(first, second);
    EXPECT_EQ(first, c.wantCol) << int(c.row) << "," << int(c.col);
    EXPECT_EQ(second, c.wantRow) << int(c.row) << "," << int(c.col);
  }
}

TEST(ScreenDirect, SayAtInAnOffsetWindow) {
  StartScreen();
  SetColors(14, 1, 0, 7);
  plat::SetWindow(11, 6, 60, 20);
  SayAt(10, 3, "HELLO");
  EXPECT_EQ(plat::ScreenRow(8), std::string(19, ' ') + "HELLO");
  EXPECT_EQ(plat::AttrRow(8), Attrs({{19, 0x07}, {5, 0x1E}}));
  EXPECT_EQ(plat::WhereX(), 15);
  EXPECT_EQ(plat::WhereY(), 3);

  // Row 0 is taken as row 1 of the window.
  SayAt(1, 0, "top");
  EXPECT_EQ(plat::ScreenRow(6), std::string(10, ' ') + "top");
  EXPECT_EQ(plat::WhereY(), 1);
}

TEST(ScreenDirect, RowFirstWritersAddressTheWindowFromZero) {
  StartScreen();
  plat::SetWindow(11, 6, 60, 20);
  RowFirstCoords = true;
  SayAt(0, 0, "X");  // row 0, column 0: the window's top-left cell
  SayAt(2, 4, "Y");  // row 2, column 4
  PaintAttr(2, 4, 1, 15, 4);
  RowFirstCoords = false;
  EXPECT_EQ(plat::ScreenRow(6), std::string(10, ' ') + "X");
  EXPECT_EQ(plat::ScreenRow(8), std::string(14, ' ') + "Y");
  EXPECT_EQ(plat::AttrRow(8), Attrs({{14, 0x07}, {1, 0x4F}}));
  EXPECT_EQ(plat::WhereX(), 6);  // column 5 plus the text's length
  EXPECT_EQ(plat::WhereY(), 3);
}

// The guard gives back the value it found however its scope ends: nested,
// left by a throw, and handed on by a move, after which only the new holder
// gives it back.
TEST(ScreenDirect, RowFirstGuardGivesBackTheValueItFound) {
  RowFirstCoords = true;
  {
    const RowFirstGuard outer(false);
    EXPECT_FALSE(RowFirstCoords);
    {
      const RowFirstGuard inner(true);
      EXPECT_TRUE(RowFirstCoords);
    }
    EXPECT_FALSE(RowFirstCoords);
    EXPECT_THROW(
        {
          const RowFirstGuard during(true);
          throw 1;
        },
        int);
    EXPECT_FALSE(RowFirstCoords);
  }
  EXPECT_TRUE(RowFirstCoords);

  RowFirstCoords = false;
  {
    RowFirstGuard first(true);
    {
      const RowFirstGuard taken(std::move(first));
      EXPECT_TRUE(RowFirstCoords);
    }
    EXPECT_FALSE(RowFirstCoords);
    RowFirstCoords = true;  // set again by someone else: the moved-from guard leaves it
  }
  EXPECT_TRUE(RowFirstCoords);
  RowFirstCoords = false;
}

TEST(ScreenDirect, PaintAttrComposesUnmaskedAndLeavesCharacters) {
  StartScreen();
  PutStrAttr("abcdefgh", 4, 1, 0x1E);
  plat::SetWindow(3, 2, 70, 20);
  PaintAttr(1, 3, 3, 8, 0);  // dark grey on black
  PaintAttr(4, 3, 2, 1, 9);  // a background of 8 or more sets bit 7
  EXPECT_EQ(plat::ScreenRow(4), "abcdefgh");
  EXPECT_EQ(plat::AttrRow(4), Attrs({{2, 0x1E}, {3, 0x08}, {2, 0x91}, {1, 0x1E}}));
}

TEST(ScreenDirect, MultitaskerBufferRefreshedOncePerWriter) {
  StartScreen();
  plat::Bios().multitasker = true;
  plat::Bios().dccSupported = false;  // a CGA
  plat::Bios().egaPresent = false;
  InitDirectScreen();
  EXPECT_TRUE(ShadowActive);
  EXPECT_FALSE(SnowCheck);
  EXPECT_EQ(VideoSegment, kMultitaskerSegment);

  SayAt(1, 1, "abc");
  EXPECT_EQ(ShadowRefreshCount(), 1u);
  PaintAttr(1, 1, 3, 1, 2);  // left to its caller
  PutStrAttr("x", 2, 1, 7);
  EXPECT_EQ(ShadowRefreshCount(), 1u);
  ExplodeMode = 1;
  DrawBox(1, 3, 10, 6, 1, "");
  EXPECT_EQ(ShadowRefreshCount(), 2u);
  EXPECT_EQ(plat::ScreenRow(1), "abc");  // same memory either way

  plat::Bios().multitasker = false;
  InitDirectScreen();
  EXPECT_FALSE(ShadowActive);
  RefreshShadow();
  EXPECT_EQ(ShadowRefreshCount(), 0u);
}

TEST(ScreenDirect, SegmentAndSnowCheckByAdapter) {
  struct Case { const char* name; uint8_t mode; bool dcc, ega; uint16_t seg; bool snow; };
  const Case cases[] = {
      {"mono mode 7", 7, false, false, 0xB000, false},
      {"VGA colour", 3, true, true, 0xB800, false},
      {"EGA colour", 3, false, true, 0xB800, false},
      {"CGA", 3, false, false, 0xB800, true},
  };
  for (const Case& c : cases) {
    plat::HeadlessReset();
    plat::Bios().videoMode = c.mode;
    plat::Bios().dccSupported = c.dcc;
    plat::Bios().egaPresent = c.ega;
    InitDirectScreen();
    EXPECT_EQ(VideoSegment, c.seg) << c.name;
    EXPECT_EQ(SnowCheck, c.snow) << c.name;
    EXPECT_FALSE(ShadowActive) << c.name;
  }
}

TEST(ScreenDirect, SnowCheckWaitsForRetracePerCellAndStillWrites) {
  StartScreen();
  plat::Bios().dccSupported = false;
  plat::Bios().egaPresent = false;
  InitDirectScreen();
  ASSERT_TRUE(SnowCheck);
  plat::Bios().monoRetraceReads = 0;
  PutStrAttr("snow", 1, 1, 0x1F);
  PutAttr(2, 1, 1, 0x2F);
  EXPECT_GE(plat::Bios().monoRetraceReads, 6u);  // at least one status read per cell
  EXPECT_EQ(plat::ScreenRow(1), "snow");
  EXPECT_EQ(plat::AttrRow(1), Attrs({{2, 0x2F}, {2, 0x1F}}));

  plat::HeadlessReset();
  InitDirectScreen();
  PutStrAttr("fast", 1, 1, 0x1F);
  EXPECT_EQ(plat::Bios().monoRetraceReads, 0u);
}
