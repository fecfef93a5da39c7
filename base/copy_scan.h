#pragma once
// Copying a character value in whole steps of 16 bytes and looking at it on
// the way: where its trailing blanks start and where its first byte past
// ASCII is. Every value of one width takes the same steps whatever its
// bytes, so a walk over values of differing lengths has no branch on them
// to mispredict, and each step's bytes are loaded once for the copy and
// both looks.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/blank_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The widest value CopyInSteps takes, and its step.
constexpr size_t kCopyStepsMax = 64;
constexpr size_t kCopyStep = 16;

// The bytes CopyInSteps reads and writes for a value of n bytes: up to the
// next multiple of 16 at or past n.
constexpr size_t CopyStepsBytes(size_t n) { return (n + kCopyStep - 1) / kCopyStep * kCopyStep; }

struct CopiedText {
  size_t length = 0;  // without its trailing blanks
  size_t ascii = 0;   // the bytes before its first past ASCII (80h and up); `length` when none is
};

// Copies s[0..n) to dst, n from 1 to kCopyStepsMax, reading and writing
// CopyStepsBytes(n) bytes.
inline CopiedText CopyInSteps(uint8_t* dst, const uint8_t* s, size_t n) {
  CopiedText c;
#if defined(__SSE2__)
  uint64_t nonBlanks = 0, high = 0;
  for (size_t k = 0; k < n; k += kCopyStep) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), v);
    const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    nonBlanks |= uint64_t{~blanks & 0xFFFFu} << k;
    high |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(v))} << k;
  }
  const uint64_t inValue = ~uint64_t{0} >> (kCopyStepsMax - n);
  c.length = static_cast<size_t>(std::bit_width(nonBlanks & inValue));
  const uint64_t past = high & (c.length == 0 ? 0 : ~uint64_t{0} >> (kCopyStepsMax - c.length));
  c.ascii = past ? static_cast<size_t>(std::countr_zero(past)) : c.length;
#else
  for (size_t k = 0; k < n; k += kCopyStep) std::memcpy(dst + k, s + k, kCopyStep);
  c.length = TrimmedLength(s, n);
  while (c.ascii < c.length && s[c.ascii] < 0x80) ++c.ascii;
#endif
  return c;
}
