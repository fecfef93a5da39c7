#pragma once
// Finding the blanks at either end of a field value: character values are
// stored with trailing blanks, numbers right-aligned behind leading ones.
// Sixteen bytes are compared at a time where the processor offers it, eight
// otherwise; a value rarely needs more than one step.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blank_scan_detail {

constexpr uint64_t kBlankWord = 0x2020202020202020u;

inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

#if defined(__SSE2__)
// One bit for each of the 16 bytes at p that is not a blank (bit i: p[i]).
inline unsigned NonBlanks16(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) & 0xFFFFu;
}
#endif

// The trailing blanks of s[0..n), n below 16, eight bytes at a time.
inline size_t TrimShort(const uint8_t* s, size_t n) {
  while (n >= 8) {
    const uint64_t diff = LoadWord(s + n - 8) ^ kBlankWord;
    if (diff != 0) {
      // s[n - 1] is the word's most significant byte on a little-endian machine.
      const int blanks = std::endian::native == std::endian::little ? std::countl_zero(diff) / 8
                                                                     : std::countr_zero(diff) / 8;
      return n - static_cast<size_t>(blanks);
    }
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// The leading blanks of s[0..n), n below 16, eight bytes at a time.
inline size_t LeadShort(const uint8_t* s, size_t n) {
  size_t i = 0;
  for (; n - i >= 8; i += 8) {
    const uint64_t diff = LoadWord(s + i) ^ kBlankWord;
    if (diff != 0) {
      // s[i] is the word's least significant byte on a little-endian machine.
      const int blanks = std::endian::native == std::endian::little ? std::countr_zero(diff) / 8
                                                                     : std::countl_zero(diff) / 8;
      return i + static_cast<size_t>(blanks);
    }
  }
  while (i < n && s[i] == ' ') ++i;
  return i;
}

}  // namespace blank_scan_detail

// The length of s[0..n) without its trailing blanks.
inline size_t TrimmedLength(const uint8_t* s, size_t n) {
  using namespace blank_scan_detail;
#if defined(__SSE2__)
  if (n >= 16) {
    while (n >= 16) {
      const unsigned m = NonBlanks16(s + n - 16);
      if (m != 0) return n - 16 + static_cast<size_t>(std::bit_width(m));
      n -= 16;
    }
    if (n == 0) return 0;
    // The first n bytes, looked at through the block that starts the value
    // (the value is at least 16 long); only their bits count.
    const unsigned m = NonBlanks16(s) & ((1u << n) - 1);
    return static_cast<size_t>(std::bit_width(m));
  }
#endif
  return TrimShort(s, n);
}

// ---- Copying a character value in whole steps ----------------------------------
// The value is copied in whole steps of 16 bytes, and looked at on the way:
// where its trailing blanks start and, for a recoding, where its first byte
// past ASCII is. Every value of one width takes the same steps whatever its
// bytes, so a walk over values of differing lengths has no branch on them
// to mispredict, and each step's bytes are loaded once for the copy and the
// looks.

// The widest value the copies in steps take, and their step.
constexpr size_t kStepsTrimMax = 64;
constexpr size_t kCopyStep = 16;

// The bytes a copy in steps reads and writes for a value of n bytes: up to
// the next multiple of 16 at or past n.
constexpr size_t CopyStepsBytes(size_t n) { return (n + kCopyStep - 1) / kCopyStep * kCopyStep; }

struct CopiedText {
  size_t length = 0;  // without its trailing blanks
  size_t ascii = 0;   // the bytes before its first past ASCII (80h and up); `length` when none is
  uint64_t pastAscii = 0;  // bit i set for each byte i of it past ASCII
  bool low = false;   // with a `lowest`: one of its bytes but a blank is at or below it
};

// Copies s[0..n) to dst in `steps` steps of 16 bytes, n from 1 to
// kStepsTrimMax and CopyStepsBytes(n) == steps * 16, reading and writing
// those bytes. Given `lowest` (not 0), it also tells whether a byte of the
// value other than a blank is at or below it: a caller looking for a few
// such bytes (CSV's quotes) needs a closer look only then. Always in line:
// called, it costs as much again, and a caller that takes only the length
// drops the looks it does not use. The steps known, they are laid out one
// after the other, each bit mask shifted into place by a constant.
template <size_t steps, uint8_t lowest = 0>
[[gnu::always_inline]] inline CopiedText CopyInStepsOf(uint8_t* dst, const uint8_t* s, size_t n) {
  static_assert(steps >= 1 && steps * kCopyStep <= kStepsTrimMax);
  CopiedText c;
#if defined(__SSE2__)
  uint64_t nonBlanks = 0, high = 0, low = 0;
  // Laid out one after the other (left to itself, the compiler keeps a
  // loop for three or four steps, its shifts by a count).
#pragma GCC unroll 4
  for (size_t step = 0; step < steps; ++step) {
    const size_t k = step * kCopyStep;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
    const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    nonBlanks |= uint64_t{~blanks & 0xFFFFu} << k;
    high |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(v))} << k;
    if constexpr (lowest != 0) {
      // At or below `lowest`: unchanged by the minimum with it.
      const __m128i atMost = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(char(lowest))), v);
      low |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(atMost)) & ~blanks} << k;
    }
  }
  // The field's own bytes; those past its characters are blanks, which
  // are neither past ASCII nor counted low.
  const uint64_t field = ~uint64_t{0} >> (kStepsTrimMax - n);
  c.length = static_cast<size_t>(std::bit_width(nonBlanks & field));
  c.pastAscii = high & field;
  c.ascii = c.pastAscii ? static_cast<size_t>(std::countr_zero(c.pastAscii)) : c.length;
  c.low = (low & field) != 0;
#else
  for (size_t k = 0; k < steps * kCopyStep; k += kCopyStep) std::memcpy(dst + k, s + k, kCopyStep);
  c.length = TrimmedLength(s, n);
  while (c.ascii < c.length && s[c.ascii] < 0x80) ++c.ascii;
  for (size_t i = 0; i < c.length; ++i) c.pastAscii |= uint64_t{s[i] >= 0x80} << i;
  if constexpr (lowest != 0)
    for (size_t i = 0; i < c.length && !c.low; ++i) c.low = s[i] <= lowest && s[i] != ' ';
#endif
  return c;
}

// The same for any n from 1 to kStepsTrimMax.
template <uint8_t lowest = 0>
[[gnu::always_inline]] inline CopiedText CopyInSteps(uint8_t* dst, const uint8_t* s, size_t n) {
  static_assert(kStepsTrimMax == 4 * kCopyStep);
  switch (CopyStepsBytes(n) / kCopyStep) {
    case 1: return CopyInStepsOf<1, lowest>(dst, s, n);
    case 2: return CopyInStepsOf<2, lowest>(dst, s, n);
    case 3: return CopyInStepsOf<3, lowest>(dst, s, n);
    default: return CopyInStepsOf<4, lowest>(dst, s, n);
  }
}

// The same, for its length without its trailing blanks alone.
inline size_t CopyTrimmedInSteps(uint8_t* dst, const uint8_t* s, size_t n) { return CopyInSteps(dst, s, n).length; }

// How many blanks start s[0..n).
inline size_t LeadingBlanks(const uint8_t* s, size_t n) {
  using namespace blank_scan_detail;
#if defined(__SSE2__)
  if (n >= 16) {
    size_t i = 0;
    for (; n - i >= 16; i += 16) {
      const unsigned m = NonBlanks16(s + i);
      if (m != 0) return i + static_cast<size_t>(std::countr_zero(m));
    }
    if (i == n) return n;
    // The last n - i bytes, through the block that ends the value.
    const size_t skip = 16 - (n - i);
    const unsigned m = NonBlanks16(s + n - 16) >> skip;
    return m != 0 ? i + static_cast<size_t>(std::countr_zero(m)) : n;
  }
#endif
  return LeadShort(s, n);
}
