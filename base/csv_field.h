#pragma once
// A value as a field of a CSV row (RFC 4180): quoted where it holds a comma,
// a quote or a line break (CR or LF), its quotes doubled, and as it is
// otherwise. Most values need no quotes, so the look for those bytes
// compares sixteen bytes at a time where the processor offers it, eight
// otherwise.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr char kCsvSeparator = ',';
constexpr char kCsvQuote = '"';
// The bytes that make a value quoted are all at or below the separator: a
// value without a byte this low (blanks aside) needs no look for them.
constexpr uint8_t kCsvQuotedAtMost = uint8_t(kCsvSeparator);
static_assert(uint8_t(kCsvQuote) <= kCsvQuotedAtMost && '\r' <= kCsvQuotedAtMost && '\n' <= kCsvQuotedAtMost);

namespace csv_field_detail {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// Whether one of the eight bytes of w is c (exact for "any": a borrow
// starts only at such a byte).
inline uint64_t WordMatches(uint64_t w, char c) {
  const uint64_t x = w ^ (kOnes * static_cast<uint8_t>(c));
  return (x - kOnes) & ~x & kHighBits;
}

inline bool WordNeedsQuotes(uint64_t w) {
  return (WordMatches(w, kCsvSeparator) | WordMatches(w, kCsvQuote) | WordMatches(w, '\r') | WordMatches(w, '\n')) !=
         0;
}

inline bool ByteNeedsQuotes(uint8_t c) { return c == kCsvSeparator || c == kCsvQuote || c == '\r' || c == '\n'; }

#if defined(__SSE2__)
inline bool BlockNeedsQuotes(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCsvSeparator)),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8(kCsvQuote))),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  return _mm_movemask_epi8(m) != 0;
}
#endif

}  // namespace csv_field_detail

// Whether s[0..n) must be quoted.
[[gnu::always_inline]] inline bool NeedsCsvQuotes(const uint8_t* s, size_t n) {
  using namespace csv_field_detail;
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    for (; n - i > 16; i += 16)
      if (BlockNeedsQuotes(s + i)) return true;
    // The last bytes through the block that ends the value.
    return BlockNeedsQuotes(s + n - 16);
  }
#endif
  for (; n - i >= 8; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (WordNeedsQuotes(w)) return true;
  }
  for (; i < n; ++i)
    if (ByteNeedsQuotes(s[i])) return true;
  return false;
}

// The room a value of n bytes may take as a field: every byte a quote.
constexpr size_t CsvFieldRoom(size_t n) { return 2 * n + 2; }

// Quotes the value at [begin, end) where it stands, its quotes doubled;
// the bytes after it up to CsvFieldRoom of its length from begin are its
// room. Returns its new end.
inline uint8_t* QuoteCsvField(uint8_t* begin, uint8_t* end) {
  size_t quotes = 0;
  for (const uint8_t* p = begin; p != end; ++p) quotes += *p == kCsvQuote;
  uint8_t* const quotedEnd = end + 2 + quotes;
  // From the back, so that no byte is written before it is read.
  uint8_t* to = quotedEnd;
  *--to = kCsvQuote;
  for (const uint8_t* from = end; from != begin;) {
    const uint8_t c = *--from;
    *--to = c;
    if (c == kCsvQuote) *--to = kCsvQuote;
  }
  *--to = kCsvQuote;
  return quotedEnd;
}

// `value` as a field, appended to *out.
inline void AppendCsvField(std::string_view value, std::string* out) {
  const size_t at = out->size();
  out->append(value);
  const auto* start = reinterpret_cast<const uint8_t*>(out->data() + at);
  if (!NeedsCsvQuotes(start, value.size())) return;
  out->resize(at + CsvFieldRoom(value.size()));
  auto* begin = reinterpret_cast<uint8_t*>(out->data() + at);
  out->resize(size_t(QuoteCsvField(begin, begin + value.size()) - reinterpret_cast<uint8_t*>(out->data())));
}
