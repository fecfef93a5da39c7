// Display detection over the BIOS answers: video mode, adapter kind, the
// colour test and the number of text rows.
#include "screen/video.h"

#include "platform/pc.h"
#include "screen/status_port.h"

uint8_t VideoMode() { return plat::Bios().videoMode; }

namespace {
// Monochrome adapters: whether bit 7 of the status port changes within 4000h
// reads tells a card with a working vertical sync bit from one without.
uint16_t MonoAdapter() {
  uint8_t first = ReadStatusPort(kMonoStatusPort) & 0x80;
  for (int i = 0; i < 0x4000; ++i) {
    uint8_t s = ReadStatusPort(kMonoStatusPort);
    if ((s & 0x80) != first) return ((s >> 4) & 3) == 1 ? 0x2110 : 0x0020;
  }
  return 0x0010;
}
}  // namespace

uint16_t VideoAdapter() {
  const plat::BiosAnswers& b = plat::Bios();
  if (b.dccSupported) {  // INT 10h AX=1A00h answered with AL=1Ah
    switch (b.dccActive) {
      case 0x0C: return 0x0600;
      case 0x0B: return 0x0601;
      case 0x08: return 0x0500;
      default: return 0x0501;
    }
  }
  if (b.egaPresent) return b.egaMono == 0 ? 0x0400 : 0x0401;
  if (b.crtPort & 0x40) return 0x0300;
  return MonoAdapter();
}

bool IsColorDisplay() {
  if (VideoMode() == kMonoVideoMode) return false;
  uint16_t a = VideoAdapter();
  return a == 0x0300 || a == 0x0400 || a == 0x0500 || a == 0x0600;
}

uint8_t ScreenHeight() {
  uint8_t b = plat::Bios().rowsByte;
  return b > plat::kRows ? static_cast<uint8_t>(b + 1) : plat::kRows;
}
