// HoldsControlOr and FirstControl: every length a record or a memo's text
// can start with, the byte looked for at every position, and the bytes on
// either side of the classes.
#include <gtest/gtest.h>

#include <vector>

#include "base/control_scan.h"

namespace {

TEST(ControlScan, EveryLengthAndPositionAgreesWithAByteByByteScan) {
  const struct {
    uint8_t byte;
    bool found;
  } bytes[] = {{0x00, true}, {0x0A, true}, {0x0D, true}, {0x1A, true}, {0x1F, true}, {'\\', true},
               {0x20, false}, {'[', false}, {']', false}, {0x7F, false}, {0x80, false}, {0x9C, false},
               {0xDC, false}, {0xFF, false}};
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t at = 0; at < 3; ++at) {
      // Bytes outside the run are control bytes, so a scan that strays shows.
      std::vector<uint8_t> v(at + n + 20, 0x0D);
      for (size_t i = 0; i < n; ++i) v[at + i] = 'a';
      ASSERT_FALSE(HoldsControlOr(v.data() + at, n, '\\')) << n;
      ASSERT_EQ(FirstControl(v.data() + at, n), n) << n;
      for (size_t k = 0; k < n; ++k) {
        for (const auto& b : bytes) {
          v[at + k] = b.byte;
          ASSERT_EQ(HoldsControlOr(v.data() + at, n, '\\'), b.found)
              << "n=" << n << " at=" << at << " k=" << k << " byte=" << int(b.byte);
          // A control byte somewhere after the first one found is no matter.
          if (k + 1 < n) v[at + n - 1] = 0x01;
          ASSERT_EQ(FirstControl(v.data() + at, n), b.byte < 0x20 ? k : k + 1 < n ? n - 1 : n)
              << "n=" << n << " at=" << at << " k=" << k << " byte=" << int(b.byte);
          if (k + 1 < n) v[at + n - 1] = 'a';
        }
        v[at + k] = 'a';
      }
    }
  }
}

}  // namespace
