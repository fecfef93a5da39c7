#pragma once
// Control bytes (below 20h) in a run of bytes: whether it holds one or one
// other given byte (a quick look at a whole record that tells whether any of
// its values needs a closer one), and where the first one is (a memo's text
// up to its first line break or end). Sixteen bytes are compared at a time
// where the processor offers it, eight otherwise.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace control_scan_detail {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr uint8_t kFirstPrintable = 0x20;

// Whether one of the eight bytes of w is below 20h or equal to `extra`: a
// byte's high bit survives the subtraction only when it was below the
// subtrahend (exact for "any", as carries start at such a byte).
inline bool WordHolds(uint64_t w, uint64_t extras) {
  const uint64_t below = (w - kOnes * kFirstPrintable) & ~w;
  const uint64_t x = w ^ extras;
  const uint64_t equal = (x - kOnes) & ~x;
  return ((below | equal) & kHighBits) != 0;
}

// The bytes of w below 20h as their high bits: the lowest one is exact (a
// borrow only marks bytes above a marked one).
inline uint64_t WordControls(uint64_t w) { return (w - kOnes * kFirstPrintable) & ~w & kHighBits; }

#if defined(__SSE2__)
inline unsigned BlockControls(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kFirstPrintable - 1)), v)));
}

inline bool BlockHolds(const uint8_t* p, __m128i extra) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kFirstPrintable - 1)), v);
  return _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, extra))) != 0;
}
#endif

}  // namespace control_scan_detail

inline bool HoldsControlOr(const uint8_t* s, size_t n, uint8_t extra) {
  using namespace control_scan_detail;
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i e = _mm_set1_epi8(static_cast<char>(extra));
    size_t i = 0;
    for (; n - i > 16; i += 16)
      if (BlockHolds(s + i, e)) return true;
    // The last bytes through the block that ends the run.
    return BlockHolds(s + n - 16, e);
  }
#endif
  const uint64_t extras = kOnes * extra;
  size_t i = 0;
  for (; n - i >= 8; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (WordHolds(w, extras)) return true;
  }
  for (; i < n; ++i)
    if (s[i] < kFirstPrintable || s[i] == extra) return true;
  return false;
}

// Where the first byte below 20h of s[0..n) is; n when none is.
inline size_t FirstControl(const uint8_t* s, size_t n) {
  using namespace control_scan_detail;
  size_t i = 0;
#if defined(__SSE2__)
  for (; n - i >= 16; i += 16)
    if (const unsigned m = BlockControls(s + i)) return i + static_cast<size_t>(std::countr_zero(m));
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; n - i >= 8; i += 8) {
      uint64_t w;
      std::memcpy(&w, s + i, 8);
      if (const uint64_t m = WordControls(w)) return i + static_cast<size_t>(std::countr_zero(m)) / 8;
    }
  }
  while (i < n && s[i] >= kFirstPrintable) ++i;
  return i;
}
