// CopyInSteps: the copy, its length without trailing blanks and its first
// byte past ASCII, for every width it takes, a byte past ASCII at every
// place, and bytes past the value that must not count.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/copy_scan.h"

namespace {

TEST(CopyScan, CopiesAndFindsTheBlanksAndTheFirstBytePastAscii) {
  for (size_t n = 1; n <= kCopyStepsMax; ++n) {
    for (size_t length = 0; length <= n; ++length) {
      for (size_t high = 0; high <= length; ++high) {
        // The value: letters up to `length`, one byte past ASCII at `high`
        // (none when high == length), blanks to n; then bytes past ASCII
        // and letters that neither the length nor the look may see.
        std::vector<uint8_t> s(CopyStepsBytes(n), 0xE9);
        for (size_t i = 0; i < n; ++i) s[i] = i < length ? 'a' : ' ';
        if (high < length) s[high] = 0xFC;
        std::vector<uint8_t> dst(CopyStepsBytes(n), 0);
        const CopiedText c = CopyInSteps(dst.data(), s.data(), n);
        SCOPED_TRACE(testing::Message() << "n=" << n << " length=" << length << " high=" << high);
        ASSERT_EQ(c.length, length);
        ASSERT_EQ(c.ascii, high);
        ASSERT_TRUE(std::equal(s.begin(), s.begin() + long(n), dst.begin()));
      }
    }
  }
}

}  // namespace
