#pragma once
// One look at a number stored as text in a field of at most 16 bytes: where
// its characters stand between the blanks around them, and whether they are
// plain (an optional sign, then digits with at most one point). Whatever is
// not plain (an exponent, a stray character, blanks between characters) is
// left to a closer reading.
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct NumberScan {
  bool scanned = false;  // false: no quick look here (no 16-byte compares); read it the long way
  bool plain = false;
  uint8_t start = 0, end = 0;  // the characters: [start, end); start == end for a blank field
};

// The bits of a field's bytes among the 16 a scan looks at: `width` of
// them, at most 16.
constexpr unsigned NumberField(size_t width) { return width >= 16 ? 0xFFFFu : (1u << width) - 1; }

// `s` holds the bytes of `field` (NumberField of its width) and at least 16
// may be read there. Always in line: called, it costs as much again.
[[gnu::always_inline]] inline NumberScan ScanNumberIn(const uint8_t* s, unsigned field) {
  NumberScan r;
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
  const unsigned characters = ~bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))) & field;
  r.scanned = true;
  if (characters == 0) return r;
  const unsigned start = static_cast<unsigned>(std::countr_zero(characters));
  const unsigned end = static_cast<unsigned>(std::bit_width(characters));
  // The bits from its first character to its last.
  const unsigned inner = (1u << end) - (1u << start);
  const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const unsigned digits = bits(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset));
  const unsigned points = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))) & inner;
  const unsigned signs =
      bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(v, _mm_set1_epi8('+'))));
  const unsigned allowed = digits | points | (signs & (1u << start));
  // Told without a branch: nothing else inside, one point at most, a digit.
  const bool plain = (((inner & ~allowed) | (points & (points - 1))) == 0) & ((digits & inner) != 0);
  return {true, plain, static_cast<uint8_t>(start), static_cast<uint8_t>(end)};
#else
  (void)s;
  (void)field;
#endif
  return r;
}

// The same for a field of `width` bytes.
[[gnu::always_inline]] inline NumberScan ScanNumber(const uint8_t* s, size_t width) {
  return ScanNumberIn(s, NumberField(width));
}
