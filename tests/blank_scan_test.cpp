// TrimmedLength (also with a copy in steps, which finds the first byte past
// ASCII too) and LeadingBlanks: every length a field can have, every
// position of the first and last character that is not a blank, and bytes
// that are close to a blank without being one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/blank_scan.h"

namespace {

size_t SlowTrimmed(const std::vector<uint8_t>& v, size_t at, size_t n) {
  while (n > 0 && v[at + n - 1] == ' ') --n;
  return n;
}

size_t SlowLeading(const std::vector<uint8_t>& v, size_t at, size_t n) {
  size_t i = 0;
  while (i < n && v[at + i] == ' ') ++i;
  return i;
}

// CopyTrimmedInSteps: the value's bytes copied, its trimmed length returned.
void ExpectCopiedInSteps(const std::vector<uint8_t>& v, size_t at, size_t n) {
  std::vector<uint8_t> dst(n + 16, 0);
  ASSERT_EQ(CopyTrimmedInSteps(dst.data(), v.data() + at, n), SlowTrimmed(v, at, n));
  const auto value = v.begin() + static_cast<ptrdiff_t>(at);
  ASSERT_TRUE(std::equal(value, value + static_cast<ptrdiff_t>(n), dst.begin()));
}

TEST(BlankScan, EveryLengthAndPositionAgreesWithAByteByByteScan) {
  const uint8_t others[] = {'A', 0x00, 0x1F, 0x21, 0xA0, 0xFF};
  for (size_t n = 0; n <= 70; ++n) {
    for (size_t at = 0; at < 3; ++at) {
      // A value of blanks with one other byte at k (k == n: all blanks);
      // bytes outside the value are not blanks, so a scan that strays shows.
      for (size_t k = 0; k <= n; ++k) {
        for (uint8_t other : others) {
          std::vector<uint8_t> v(at + n + 20, 'x');
          for (size_t i = 0; i < n; ++i) v[at + i] = ' ';
          if (k < n) v[at + k] = other;
          SCOPED_TRACE(testing::Message() << "n=" << n << " at=" << at << " k=" << k << " byte=" << int(other));
          ASSERT_EQ(TrimmedLength(v.data() + at, n), SlowTrimmed(v, at, n));
          ASSERT_EQ(LeadingBlanks(v.data() + at, n), SlowLeading(v, at, n));
          if (n >= 1 && n <= kStepsTrimMax) ExpectCopiedInSteps(v, at, n);
        }
      }
      // Characters on both sides of a run of blanks.
      if (n >= 2) {
        for (size_t first = 0; first + 1 < n; ++first) {
          std::vector<uint8_t> v(at + n + 20, 'x');
          for (size_t i = 0; i < n; ++i) v[at + i] = ' ';
          v[at + first] = 'L';
          v[at + n - 1 - (n - 1 - first) / 2] = 'R';
          ASSERT_EQ(TrimmedLength(v.data() + at, n), SlowTrimmed(v, at, n)) << n << " " << first;
          ASSERT_EQ(LeadingBlanks(v.data() + at, n), SlowLeading(v, at, n)) << n << " " << first;
          if (n <= kStepsTrimMax) ExpectCopiedInSteps(v, at, n);
        }
      }
    }
  }
}

// The first byte past ASCII too (for a recoding), at every place of values
// of every width and length; bytes past the value are past ASCII and must
// not count.
TEST(BlankScan, CopyInStepsFindsTheBlanksAndTheFirstBytePastAscii) {
  for (size_t n = 1; n <= kStepsTrimMax; ++n) {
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

// With a lowest byte to look for (CSV's comma): a byte at or below it in
// the value is told, wherever it stands; blanks, and such bytes past the
// value, are not.
TEST(BlankScan, CopyInStepsTellsABytePastTheLowestInTheValueAlone) {
  for (size_t n = 1; n <= kStepsTrimMax; ++n) {
    for (size_t length = 0; length <= n; ++length) {
      for (size_t low = 0; low <= length; ++low) {
        std::vector<uint8_t> s(CopyStepsBytes(n), '\n');
        for (size_t i = 0; i < n; ++i) s[i] = i < length ? 'a' : ' ';
        if (low < length) s[low] = low % 2 ? ',' : '\r';
        std::vector<uint8_t> dst(CopyStepsBytes(n), 0);
        const CopiedText c = CopyInSteps<','>(dst.data(), s.data(), n);
        SCOPED_TRACE(testing::Message() << "n=" << n << " length=" << length << " low=" << low);
        ASSERT_EQ(c.length, length);
        ASSERT_EQ(c.low, low < length);
      }
    }
  }
}

}  // namespace
