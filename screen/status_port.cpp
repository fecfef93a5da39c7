#include "screen/status_port.h"

#include "platform/pc.h"

namespace {
// A CGA's status register over time: display enable (bit 0 clear), the start
// of a horizontal retrace (bit 0 set), and now and then a vertical retrace
// (bit 3 with bit 0).
constexpr uint8_t kCgaCycle[] = {0x00, 0x01, 0x00, 0x01, 0x09};
unsigned cgaPhase = 0;
}  // namespace

uint8_t ReadStatusPort(uint16_t port) {
  plat::BiosAnswers& b = plat::Bios();
  uint32_t n = b.monoRetraceReads++;
  if (port == kMonoStatusPort) {
    uint8_t v = static_cast<uint8_t>((b.monoStatusBits45 & 3) << 4);
    if (b.monoStatusToggles && (n & 1)) v = static_cast<uint8_t>(v | 0x80);
    return v;
  }
  if (port == kCgaStatusPort) {
    uint8_t v = kCgaCycle[cgaPhase];
    cgaPhase = (cgaPhase + 1) % unsigned(sizeof(kCgaCycle));
    return v;
  }
  return 0xFF;
}

void WaitForRetrace() {
  uint8_t s = ReadStatusPort(kCgaStatusPort);
  if (s & 0x08) return;
  while (s & 0x01) {  // inside a horizontal retrace already: wait for its end
    s = ReadStatusPort(kCgaStatusPort);
    if (s & 0x08) return;
  }
  while (!(s & 0x01)) s = ReadStatusPort(kCgaStatusPort);
}
