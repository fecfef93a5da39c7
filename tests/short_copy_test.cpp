// ShortCopy: every length a field value can have, at every alignment.
#include <gtest/gtest.h>

#include <vector>

#include "base/short_copy.h"

namespace {

TEST(ShortCopy, EveryLengthAndAlignmentCopiesExactlyThoseBytes) {
  std::vector<uint8_t> src(300), dst(300);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
  for (size_t n = 0; n <= 255; ++n) {
    for (size_t at = 0; at < 8; ++at) {
      std::fill(dst.begin(), dst.end(), uint8_t{0xEE});
      ShortCopy(dst.data() + at, src.data() + 8 - at, n);
      for (size_t i = 0; i < dst.size(); ++i) {
        const bool inside = i >= at && i < at + n;
        ASSERT_EQ(dst[i], inside ? src[i - at + 8 - at] : 0xEE) << "n=" << n << " at=" << at << " i=" << i;
      }
    }
  }
}

}  // namespace
