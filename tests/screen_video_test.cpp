// Display detection over the BIOS answers and the rectangle address chosen
// at start-up.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/pc.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "screen/window_stack.h"

namespace {
struct Adapter {
  const char* name;
  uint8_t mode;
  bool dcc;
  uint8_t dccActive;
  bool ega;
  uint8_t egaMono;
  uint16_t crtPort;
  bool toggles;
  uint8_t bits45;
  uint16_t code;
  bool colour;
};

void Apply(const Adapter& a) {
  plat::BiosAnswers& b = plat::Bios();
  b.videoMode = a.mode;
  b.dccSupported = a.dcc;
  b.dccActive = a.dccActive;
  b.egaPresent = a.ega;
  b.egaMono = a.egaMono;
  b.crtPort = a.crtPort;
  b.monoStatusToggles = a.toggles;
  b.monoStatusBits45 = a.bits45;
}
}  // namespace

TEST(ScreenVideo, AdapterCodeAndColourTestOverTheBiosAnswers) {
  const Adapter cases[] = {
      {"VGA colour, mode 3", 3, true, 0x08, true, 0, 0x3D4, false, 0, 0x0500, true},
      {"VGA, mode 7", 7, true, 0x08, true, 0, 0x3D4, false, 0, 0x0500, false},
      {"VGA mono display", 7, true, 0x07, true, 0, 0x3B4, false, 0, 0x0501, false},
      {"VGA other code, mode 3", 3, true, 0x07, true, 0, 0x3D4, false, 0, 0x0501, false},
      {"MCGA colour", 3, true, 0x0C, false, 0, 0x3D4, false, 0, 0x0600, true},
      {"MCGA mono", 3, true, 0x0B, false, 0, 0x3D4, false, 0, 0x0601, false},
      {"EGA colour", 3, false, 0, true, 0, 0x3D4, false, 0, 0x0400, true},
      {"EGA on mono display", 7, false, 0, true, 1, 0x3B4, false, 0, 0x0401, false},
      {"EGA mono answer, mode 3", 3, false, 0, true, 1, 0x3D4, false, 0, 0x0401, false},
      {"CGA", 3, false, 0, false, 0, 0x3D4, false, 0, 0x0300, true},
      {"mono, status bit still", 7, false, 0, false, 0, 0x3B4, false, 0, 0x0010, false},
      {"mono, status bit changes, bits 01", 7, false, 0, false, 0, 0x3B4, true, 1, 0x2110, false},
      {"mono, status bit changes, bits 00", 7, false, 0, false, 0, 0x3B4, true, 0, 0x0020, false},
      {"mono, status bit changes, bits 11", 7, false, 0, false, 0, 0x3B4, true, 3, 0x0020, false},
  };
  for (const Adapter& a : cases) {
    plat::HeadlessReset();
    Apply(a);
    EXPECT_EQ(VideoAdapter(), a.code) << a.name;
    EXPECT_EQ(IsColorDisplay(), a.colour) << a.name;
    EXPECT_EQ(VideoMode(), a.mode) << a.name;
  }
}

TEST(ScreenVideo, StillMonoStatusBitIsWatchedFor4000hReads) {
  plat::HeadlessReset();
  Apply({"mono", 7, false, 0, false, 0, 0x3B4, false, 0, 0, false});
  plat::Bios().monoRetraceReads = 0;
  EXPECT_EQ(VideoAdapter(), 0x0010);
  EXPECT_EQ(plat::Bios().monoRetraceReads, 1u + 0x4000u);
}

TEST(ScreenVideo, AnswersFollowTheBiosAtEveryCall) {
  plat::HeadlessReset();
  EXPECT_TRUE(IsColorDisplay());
  plat::Bios().videoMode = 7;
  EXPECT_FALSE(IsColorDisplay());
  plat::Bios().videoMode = 3;
  plat::Bios().dccActive = 0x0C;
  EXPECT_EQ(VideoAdapter(), 0x0600);
}

TEST(ScreenVideo, RowsByRowsByte) {
  struct Case { uint8_t byte, height, rows; };
  const Case cases[] = {{0, 25, 25}, {24, 25, 25}, {25, 25, 26}, {42, 43, 43}, {49, 50, 50}};
  for (const Case& c : cases) {
    plat::HeadlessReset();
    plat::Bios().rowsByte = c.byte;
    EXPECT_EQ(ScreenHeight(), c.height) << int(c.byte);
    EXPECT_EQ(ScreenRows(), c.rows) << int(c.byte);
  }
}

TEST(ScreenVideo, RectangleAddressAndSnowSwitchAtStartUp) {
  struct Case { const char* name; uint8_t mode; bool dcc, ega, multitasker; uint16_t seg, off; bool snow; };
  const Case cases[] = {
      {"VGA mode 3", 3, true, true, false, 0xB000, 0x8000, false},
      {"mode 7", 7, true, true, false, 0xB000, 0x0000, false},
      {"CGA", 3, false, false, false, 0xB000, 0x8000, true},
      {"CGA under a multitasker", 3, false, false, true, kMultitaskerSegment, 0, false},
      {"mode 7 under a multitasker", 7, true, true, true, kMultitaskerSegment, 0, false},
  };
  for (const Case& c : cases) {
    plat::HeadlessReset();
    plat::Bios().videoMode = c.mode;
    plat::Bios().dccSupported = c.dcc;
    plat::Bios().egaPresent = c.ega;
    plat::Bios().multitasker = c.multitasker;
    InitWindows();
    EXPECT_EQ(RectVideoSegment, c.seg) << c.name;
    EXPECT_EQ(RectVideoOffset, c.off) << c.name;
    EXPECT_EQ(RectSnowCheck, c.snow) << c.name;
  }
}
