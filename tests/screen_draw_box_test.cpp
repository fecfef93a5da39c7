// DrawBox as pictures: frame styles, titles, shadows at the screen edges,
// the opening animation and the row-first form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pc.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/draw_box.h"
#include "tests/screen_test_support.h"

namespace {

using screentest::Attrs;
using screentest::ExpectRows;

// Dots in columns 1..width of rows top..bottom, so clearing and shadows show.
void Dots(int top, int bottom, int width) {
  for (int r = top; r <= bottom; ++r)
    PutStrAttr(Text(std::string(size_t(width), '.')), static_cast<uint8_t>(r), 1, 0x07);
}

struct Frame {
  unsigned ms;
  std::vector<std::string> rows, raw;  // rows 1..25, as pictures and as bytes
};
std::vector<Frame> frames;
void TakeFrame(unsigned ms) {
  Frame f{ms, {}, {}};
  for (int r = 1; r <= 25; ++r) {
    f.rows.push_back(plat::ScreenRow(r));
    f.raw.push_back(plat::ScreenRowRaw(r));
  }
  frames.push_back(f);
}

class ScreenDrawBox : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    InitDirectScreen();
    InitColors();
    frames.clear();
    plat::SetDelayObserver(TakeFrame);
  }
  void TearDown() override { plat::SetDelayObserver(nullptr); }
};

}  // namespace

TEST_F(ScreenDrawBox, EveryFrameStyle) {
  struct Case { uint8_t code; std::vector<std::string> rows; };
  const Case cases[] = {
      {1, {"..┌──────┐..", "..│      │..", "..│      │..", "..└──────┘.."}},
      {2, {"..╔══════╗..", "..║      ║..", "..║      ║..", "..╚══════╝.."}},
      {3, {"..█▀▀▀▀▀▀█..", "..█      █..", "..█      █..", "..█▄▄▄▄▄▄█.."}},
      {4, {"..╓──────╖..", "..║      ║..", "..║      ║..", "..╙──────╜.."}},
      {5, {"..╒══════╕..", "..│      │..", "..│      │..", "..╘══════╛.."}},
      {0, {"..        ..", "..        ..", "..        ..", "..        .."}},
      {7, {"..┌──────┐..", "..│      │..", "..│      │..", "..└──────┘.."}},     // above 5: single
      {0x87, {"..┌──────┐..", "..│      │..", "..│      │..", "..└──────┘.."}},  // and no shadow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    plat::HeadlessReset();
    InitColors();
    SetColors(14, 1, 0, 7);
    Dots(1, 7, 12);
    DrawBox(3, 2, 10, 5, c.code, "");
    ExpectRows(1, {"............"});
    ExpectRows(2, c.rows);
    ExpectRows(6, {"............", "............"});
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(plat::AttrRow(r), Attrs({{2, 0x07}, {8, 0x1E}}));
    EXPECT_EQ(plat::AttrRow(6), Attrs({}));
    EXPECT_EQ(Colors.CurrentAttr, 0x1E);
    EXPECT_EQ(plat::TextAttr(), 0x1E);
  }
}

TEST_F(ScreenDrawBox, KeepsTheInsideWhenNotClearing) {
  ClearInside = false;
  Dots(1, 4, 8);
  DrawBox(2, 1, 7, 4, 2, "");
  ExpectRows(1, {".╔════╗.", ".║....║.", ".║....║.", ".╚════╝."});
}

TEST_F(ScreenDrawBox, TitlesCentredAndCut) {
  struct Case { const char* title; const char* top; };
  const Case cases[] = {
      {"AB", "┌────AB───┐"},
      {"ABC", "┌───ABC───┐"},
      {"ABCDEFGHIJ", "┌ABCDEFGHIJ"},      // exactly x2 - x1: up to column x2
      {"ABCDEFGHIJKLMN", "┌ABCDEFGHIJ"},  // longer: cut
  };
  for (const Case& c : cases) {
    plat::HeadlessReset();
    InitColors();
    SetColors(15, 4, 0, 7);
    DrawBox(1, 1, 11, 3, 1, c.title);
    ExpectRows(1, {c.top, "│         │", "└─────────┘"});
    EXPECT_EQ(plat::AttrRow(1), Attrs({{11, 0x4F}})) << c.title;
  }
}

TEST_F(ScreenDrawBox, ShadowAtTheRightEdge) {
  SetColors(14, 1, 0, 7);
  Dots(1, 25, 80);
  ExplodeMode = 1;
  DrawBox(70, 20, 79, 23, 0x81, "");  // x2 = 79: one shadow column
  const std::string left(69, '.');
  ExpectRows(19, {std::string(80, '.'), left + "┌────────┐.", left + "│        │.", left + "│        │.",
                  left + "└────────┘.", std::string(80, '.')});
  EXPECT_EQ(plat::AttrRow(20), Attrs({{69, 0x07}, {10, 0x1E}}));
  for (int r = 21; r <= 23; ++r) EXPECT_EQ(plat::AttrRow(r), Attrs({{69, 0x07}, {10, 0x1E}, {1, 0x08}})) << r;
  EXPECT_EQ(plat::AttrRow(24), Attrs({{71, 0x07}, {9, 0x08}}));
  EXPECT_EQ(plat::AttrRow(25), Attrs({}));

  Dots(1, 25, 80);
  DrawBox(71, 20, 80, 23, 0x81, "");  // x2 = 80: no side shadow, bottom ends at 80
  const std::string left70(70, '.');
  ExpectRows(20, {left70 + "┌────────┐", left70 + "│        │", left70 + "│        │", left70 + "└────────┘",
                  std::string(80, '.')});
  for (int r = 21; r <= 23; ++r) EXPECT_EQ(plat::AttrRow(r), Attrs({{70, 0x07}, {10, 0x1E}})) << r;
  EXPECT_EQ(plat::AttrRow(24), Attrs({{72, 0x07}, {8, 0x08}}));
}

TEST_F(ScreenDrawBox, ShadowAtTheBottomEdge) {
  SetColors(14, 1, 0, 7);
  Dots(1, 25, 40);
  uint8_t* mem = plat::ScreenMemory();
  const std::vector<uint8_t> row26(mem + plat::CellOffset(1, 26), mem + plat::CellOffset(1, 27));
  ExplodeMode = 1;
  DrawBox(10, 22, 30, 25, 0x81, "");
  ExpectRows(21, {std::string(40, '.'),
                  ".........┌───────────────────┐..........",
                  ".........│                   │..........",
                  ".........│                   │..........",
                  ".........└───────────────────┘.........."});
  EXPECT_EQ(plat::AttrRow(22), Attrs({{9, 0x07}, {21, 0x1E}}));
  for (int r = 23; r <= 25; ++r) EXPECT_EQ(plat::AttrRow(r), Attrs({{9, 0x07}, {21, 0x1E}, {2, 0x08}})) << r;
  EXPECT_EQ(std::vector<uint8_t>(mem + plat::CellOffset(1, 26), mem + plat::CellOffset(1, 27)), row26);
}

TEST_F(ScreenDrawBox, ExplodingDoubleBoxWithShadowEndsInPlaceWithCursorKept) {
  SetColors(14, 1, 0, 7);
  Dots(1, 25, 80);
  plat::SetWindow(5, 3, 75, 22);
  plat::GotoXY(7, 4);
  DrawBox(10, 6, 70, 20, 194, "Title");
  EXPECT_GE(frames.size(), 9u);  // a 60 by 14 box opens in about ten steps
  EXPECT_LE(frames.size(), 10u);
  const std::string in(9, '.'), out(10, '.'), all(80, '.');
  ExpectRows(5, {all, in + "╔═══════════════════════════Title═══════════════════════════╗" + out,
                 in + "║                                                           ║" + out});
  ExpectRows(20, {in + "╚═══════════════════════════════════════════════════════════╝" + out, all});
  EXPECT_EQ(plat::AttrRow(6), Attrs({{9, 0x07}, {61, 0x1E}}));
  for (int r = 7; r <= 20; ++r) EXPECT_EQ(plat::AttrRow(r), Attrs({{9, 0x07}, {61, 0x1E}, {2, 0x08}})) << r;
  EXPECT_EQ(plat::AttrRow(21), Attrs({{11, 0x07}, {61, 0x08}}));
  EXPECT_EQ(plat::AttrRow(22), Attrs({}));
  EXPECT_EQ(plat::WhereX(), 7);
  EXPECT_EQ(plat::WhereY(), 4);
  plat::ConsoleWindow w = plat::GetWindow();
  EXPECT_EQ(w.left, 5);
  EXPECT_EQ(w.top, 3);
  EXPECT_EQ(w.right, 75);
  EXPECT_EQ(w.bottom, 22);
}

TEST_F(ScreenDrawBox, ExplodeStepsAsPictures) {
  Dots(3, 17, 35);
  DrawBox(10, 5, 30, 15, 0x41, "");
  ASSERT_EQ(frames.size(), 9u);
  for (const Frame& f : frames) EXPECT_EQ(f.ms, 20u);

  const std::string d35(35, '.');
  const std::vector<std::string> first = {
      d35, d35, d35, d35, d35, d35,
      "..................┌─┐..............",
      "..................└─┘..............",
      d35, d35, d35, d35, d35, d35, d35,
  };
  const std::vector<std::string> fifth = {
      d35, d35, d35, d35,
      "..............┌─────────┐..........",
      "..............│         │..........",
      "..............│         │..........",
      "..............│         │..........",
      "..............│         │..........",
      "..............└─────────┘..........",
      d35, d35, d35, d35, d35,
  };
  for (int r = 3; r <= 17; ++r) {
    EXPECT_EQ(frames[0].rows[r - 1], first[r - 3]) << "first step, row " << r;
    EXPECT_EQ(frames[4].rows[r - 1], fifth[r - 3]) << "fifth step, row " << r;
  }
  ExpectRows(4, {d35, ".........┌───────────────────┐.....", ".........│                   │....."});
  ExpectRows(15, {".........└───────────────────┘.....", d35});
}

TEST_F(ScreenDrawBox, GrowingBoxNeverPassesTheFinalEdges) {
  // In these boxes the growing left or top edge lands a hair beyond the final
  // one; each step is clamped to the box.
  struct Case { uint8_t x1, y1, x2, y2; };
  const Case cases[] = {{2, 2, 60, 20}, {2, 2, 10, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x2) + "x" + std::to_string(c.y2));
    plat::HeadlessReset();
    InitColors();
    frames.clear();
    plat::SetDelayObserver(TakeFrame);
    Dots(1, c.y2 + 2, c.x2 + 2);
    DrawBox(c.x1, c.y1, c.x2, c.y2, 0x42, "");
    ASSERT_GE(frames.size(), 9u);
    const std::string dots(size_t(c.x2 + 2), '.');
    for (size_t i = 0; i < frames.size(); ++i) {
      const std::vector<std::string>& raw = frames[i].raw;
      EXPECT_EQ(raw[0].substr(0, dots.size()), dots) << "step " << i + 1;
      EXPECT_EQ(raw[c.y2].substr(0, dots.size()), dots) << "step " << i + 1;
      for (int r = c.y1; r <= c.y2; ++r) {
        EXPECT_EQ(raw[r - 1][0], '.') << "step " << i + 1 << " row " << r;
        EXPECT_EQ(raw[r - 1].substr(c.x2, 2), "..") << "step " << i + 1 << " row " << r;
      }
    }
  }
}

TEST_F(ScreenDrawBox, WhenABoxExplodes) {
  struct Case { uint8_t mode; uint8_t code; uint8_t x2, y2; size_t steps; };
  const Case cases[] = {
      {2, 0x41, 30, 15, 9}, {2, 0x01, 30, 15, 0}, {1, 0x41, 30, 15, 0},
      {0, 0x01, 30, 15, 9}, {3, 0x41, 30, 15, 0}, {0, 0x01, 10, 5, 0},  // one cell: no step
  };
  for (const Case& c : cases) {
    plat::HeadlessReset();
    InitColors();
    frames.clear();
    plat::SetDelayObserver(TakeFrame);
    ExplodeMode = c.mode;
    ExplodeDelay = 7;
    DrawBox(10, 5, c.x2, c.y2, c.code, "");
    EXPECT_EQ(frames.size(), c.steps) << int(c.mode) << "/" << int(c.code);
    for (const Frame& f : frames) EXPECT_EQ(f.ms, 7u);
    if (c.x2 > 10) {
      EXPECT_EQ(plat::ScreenRow(5).substr(9, 3), "┌");
    }
  }
}

TEST_F(ScreenDrawBox, RowFirstFormDrawsTheSameBox) {
  SetColors(14, 1, 0, 7);
  ExplodeMode = 1;
  DrawBox(10, 6, 70, 16, 129, "Same");
  std::vector<std::string> text, attrs;
  for (int r = 1; r <= 25; ++r) {
    text.push_back(plat::ScreenRow(r));
    attrs.push_back(plat::AttrRow(r));
  }
  EXPECT_EQ(text[5], std::string(9, ' ') + "┌────────────────────────────Same───────────────────────────┐");

  plat::HeadlessReset();
  InitColors();
  SetColors(14, 1, 0, 7);
  ExplodeMode = 1;
  RowFirstCoords = true;
  DrawBox(5, 9, 15, 69, 129, "Same");
  EXPECT_TRUE(RowFirstCoords);
  RowFirstCoords = false;
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(plat::ScreenRow(r), text[r - 1]) << r;
    EXPECT_EQ(plat::AttrRow(r), attrs[r - 1]) << r;
  }
}
