// The window stack and caller-owned saved rectangles: what comes back,
// characters and attributes, and the two error lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/draw_box.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "tests/screen_test_support.h"

namespace {

using screentest::Attrs;
using screentest::Snapshot;
using screentest::Take;

// Every cell different in character and attribute, so a misplaced copy shows.
void FillPattern() {
  for (int r = 1; r <= 25; ++r) {
    Text row;
    for (int c = 1; c <= 80; ++c) row.Add(static_cast<uint8_t>('!' + (r * 7 + c) % 90));
    PutStrAttr(row, static_cast<uint8_t>(r), 1, static_cast<uint8_t>(r * 9));
  }
}

void Fill(uint8_t ch, uint8_t attr) {
  for (int r = 1; r <= 25; ++r)
    PutStrAttr(Text(std::string(80, static_cast<char>(ch))), static_cast<uint8_t>(r), 1, attr);
}

class ScreenWindowStack : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    InitKeyboard();
    InitDirectScreen();
    InitColors();
    InitWindows();
    baseline_ = plat::HeapInUse();
  }
  void TearDown() override { FreeWindowStack(); }
  size_t baseline_ = 0;
};

}  // namespace

TEST_F(ScreenWindowStack, FullScreenPushDrawPopBringsEverythingBack) {
  FillPattern();
  Snapshot before = Take();
  PushWindow(1, 1, 80, 25);
  EXPECT_EQ(WindowStackDepth(), 1);
  Fill('#', 0x4E);
  ExplodeMode = 1;
  DrawBox(5, 5, 40, 12, 0x82, "over");
  PopWindow();
  EXPECT_EQ(WindowStackDepth(), 0);
  EXPECT_TRUE(Take() == before);
  EXPECT_EQ(plat::HeapInUse(), baseline_);
}

TEST_F(ScreenWindowStack, NestedPushesRestoreInnerThenOuter) {
  Fill('.', 0x07);
  PushWindow(3, 2, 12, 6);
  Fill('o', 0x1E);
  PushWindow(5, 3, 8, 4);
  Fill('i', 0x2F);
  EXPECT_EQ(WindowStackDepth(), 2);

  PopWindow();
  const char* afterInner[] = {
      "iiiiiiiiiiiiii",
      "iiiiiiiiiiiiii",
      "iiiiooooiiiiii",
      "iiiiooooiiiiii",
      "iiiiiiiiiiiiii",
      "iiiiiiiiiiiiii",
  };
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(plat::ScreenRow(r).substr(0, 14), afterInner[r - 1]) << r;
  EXPECT_EQ(plat::AttrRow(3), Attrs({{4, 0x2F}, {4, 0x1E}}, 0x2F));

  PopWindow();
  const char* afterOuter[] = {
      "iiiiiiiiiiiiii",
      "ii..........ii",
      "ii..........ii",
      "ii..........ii",
      "ii..........ii",
      "ii..........ii",
      "iiiiiiiiiiiiii",
  };
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(plat::ScreenRow(r).substr(0, 14), afterOuter[r - 1]) << r;
  EXPECT_EQ(plat::AttrRow(3), Attrs({{2, 0x2F}, {10, 0x07}}, 0x2F));
  EXPECT_EQ(WindowStackDepth(), 0);
  EXPECT_EQ(plat::HeapInUse(), baseline_);
}

TEST_F(ScreenWindowStack, PopOnEmptyStackWritesTheErrorLineAndWaitsForOneKey) {
  Fill('.', 0x07);
  SetCurrentAttr(0x1F);
  plat::SetWindow(11, 6, 75, 20);
  plat::GotoXY(5, 5);
  int bells = plat::BellCount();
  plat::ScriptKeys({plat::Scan(0x3B), plat::Key('n')});  // F1: both halves taken
  PopWindow();
  EXPECT_EQ(plat::ScreenRow(6), ".........." "Error # 218 Empty Window Stack [PopWindow] Press any key..."
                                "      " ".....");
  EXPECT_EQ(plat::AttrRow(6), Attrs({{10, 0x07}, {65, 0x1F}}, 0x07));
  EXPECT_EQ(plat::ScreenRow(7), std::string(80, '.'));
  EXPECT_EQ(plat::BellCount(), bells + 1);
  EXPECT_EQ(plat::WhereX(), 1);
  EXPECT_EQ(plat::WhereY(), 2);
  EXPECT_EQ(GetKey(), 'n');  // the scan code of F1 was taken too
}

TEST_F(ScreenWindowStack, PushWithoutMemoryForTheNodeReportsAndPushesNothing) {
  Fill('.', 0x07);
  plat::SetHeapBudget(baseline_ + 8);
  plat::ScriptKeys({plat::Key(' ')});
  PushWindow(1, 1, 10, 5);
  EXPECT_EQ(plat::ScreenRow(1), "Error # 217 Insufficient Memory [PushWindow] Press any key...");
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(WindowStackDepth(), 0);
  EXPECT_EQ(plat::HeapInUse(), baseline_);
}

TEST_F(ScreenWindowStack, PushWithoutMemoryForTheCellsIsSilent) {
  Fill('.', 0x07);
  PushWindow(1, 1, 20, 5);  // this one fits
  ASSERT_EQ(WindowStackDepth(), 1);
  size_t used = plat::HeapInUse();
  plat::SetHeapBudget(used + 400);  // a node, not 4000 bytes of cells
  Fill('x', 0x07);
  PushWindow(1, 1, 80, 25);  // no keys scripted: a message would fail the run
  EXPECT_EQ(WindowStackDepth(), 1);
  EXPECT_EQ(plat::HeapInUse(), used);
  EXPECT_EQ(plat::ScreenRow(1), std::string(80, 'x'));

  // The pop restores the rectangle pushed before.
  PopWindow();
  EXPECT_EQ(plat::ScreenRow(1), std::string(20, '.') + std::string(60, 'x'));
  EXPECT_EQ(plat::ScreenRow(6), std::string(80, 'x'));
  EXPECT_EQ(WindowStackDepth(), 0);
}

TEST_F(ScreenWindowStack, CallerOwnedRectSavesRowsInOrderAndReleasesOnRestore) {
  FillPattern();
  Snapshot before = Take();
  SavedRect rect;
  SaveRect(rect, 79, 24, 80, 25);
  ASSERT_NE(rect.buffer, nullptr);
  EXPECT_EQ(rect.size, 8);
  EXPECT_EQ(rect.left, 79);
  EXPECT_EQ(rect.bottom, 25);
  const uint8_t* mem = plat::ScreenMemory();
  EXPECT_EQ(0, std::memcmp(rect.buffer, mem + plat::CellOffset(79, 24), 4));
  EXPECT_EQ(0, std::memcmp(rect.buffer + 4, mem + plat::CellOffset(79, 25), 4));
  Fill(' ', 0x70);
  RestoreRect(rect);
  EXPECT_EQ(rect.buffer, nullptr);
  EXPECT_EQ(rect.size, 0);
  EXPECT_EQ(plat::ScreenRowRaw(25).substr(78), before.text[24].substr(78));
  EXPECT_EQ(plat::AttrRow(24).substr(156), before.attrs[23].substr(156));
  EXPECT_EQ(plat::ScreenRow(23), "");
  EXPECT_EQ(plat::HeapInUse(), baseline_);

  RestoreRect(rect);  // nothing saved: no-op
  EXPECT_EQ(plat::ScreenRowRaw(24).substr(0, 78), std::string(78, ' '));
}

TEST_F(ScreenWindowStack, SaveRectWithoutMemoryLeavesNothingSaved) {
  plat::SetHeapBudget(baseline_ + 40);
  SavedRect rect;
  SaveRect(rect, 1, 1, 10, 2);  // exactly 40 bytes: not smaller than the free block
  EXPECT_EQ(rect.buffer, nullptr);
  EXPECT_EQ(rect.size, 0);
  EXPECT_EQ(rect.right, 10);
  SaveRect(rect, 1, 1, 19, 1);  // 38 bytes fit
  EXPECT_NE(rect.buffer, nullptr);
  RestoreRect(rect);
  EXPECT_EQ(plat::HeapInUse(), baseline_);
}

TEST_F(ScreenWindowStack, InvertedRectangleSavesNothing) {
  SavedRect rect;
  SaveRect(rect, 10, 5, 9, 5);
  EXPECT_EQ(rect.buffer, nullptr);
  SaveRect(rect, 1, 1, 81, 1);
  EXPECT_EQ(rect.buffer, nullptr);
  EXPECT_EQ(plat::HeapInUse(), baseline_);
}

TEST_F(ScreenWindowStack, CgaCopiesWaitForRetraceAndCopyTheSameCells) {
  plat::Bios().dccSupported = false;
  plat::Bios().egaPresent = false;
  InitWindows();
  ASSERT_TRUE(RectSnowCheck);
  FillPattern();
  Snapshot before = Take();
  plat::Bios().monoRetraceReads = 0;
  PushWindow(10, 10, 14, 11);
  Fill(' ', 0x07);
  PopWindow();
  EXPECT_GE(plat::Bios().monoRetraceReads, 20u);  // 10 cells saved, 10 restored
  Snapshot after = Take();
  for (int r = 10; r <= 11; ++r) {
    EXPECT_EQ(after.text[r - 1].substr(9, 5), before.text[r - 1].substr(9, 5));
    EXPECT_EQ(after.attrs[r - 1].substr(18, 10), before.attrs[r - 1].substr(18, 10));
  }
}
