#pragma once
// The tables a recoding looks its characters up in, worked out once through
// iconv when the recoder opens (platform/codepage.cpp): what each byte of a
// single-byte code page (or each ASCII character) becomes in the target, and
// which byte of a single-byte target a code point is.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The target's bytes for each of 256 bytes.
struct ByteTable {
  // What a byte loses in the recoding, as bits: a value's losses are or-ed
  // together, so that one that lost nothing is told at a glance.
  static constexpr uint8_t kLostNothing = 0, kNoEquivalent = 1, kMalformed = 2;
  // Room for one byte's result: a UTF-8 sequence, a multi-byte code page's
  // character, a stateful target's character with its shifts; as much as
  // the recoder takes from iconv for one character.
  static constexpr size_t kRoom = 16;
  char bytes[256][kRoom] = {};
  uint8_t length[256] = {};
  uint8_t lost[256] = {};  // kNoEquivalent or kMalformed: the result is "?"
  size_t longest = 0;      // the longest result
  bool asciiKept = false;  // every byte below 80h becomes itself
};

namespace recode_tables_detail {

constexpr uint64_t kHighBits = 0x8080808080808080u;

// The first byte of the eight in `high` (a word's high bits, not 0) that
// has its high bit set.
inline size_t FirstHigh(uint64_t high) {
  return size_t(std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high)) / 8;
}

inline uint64_t HighBitsAt(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word & kHighBits;
}

}  // namespace recode_tables_detail

// How many bytes at the front of `s` are ASCII (below 80h): eight at a
// time, the last ones through the word that ends the text. In line, as a
// value is most often short and all ASCII.
inline size_t AsciiPrefix(std::string_view s) {
  using namespace recode_tables_detail;
  const size_t n = s.size();
  if (n < sizeof(uint64_t)) {
    size_t i = 0;
    while (i < n && uint8_t(s[i]) < 0x80) ++i;
    return i;
  }
  for (size_t i = 0; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t))
    if (const uint64_t high = HighBitsAt(s.data() + i)) return i + FirstHigh(high);
  const size_t last = n - sizeof(uint64_t);
  const uint64_t high = HighBitsAt(s.data() + last);
  return high ? last + FirstHigh(high) : n;
}

// The room PutLookedUp needs for `n` bytes: each byte's slot is copied
// whole.
inline size_t LookedUpRoom(const ByteTable& t, size_t n) { return n * t.longest + ByteTable::kRoom; }
// Writes the result of every byte of `in` at `out` (LookedUpRoom bytes of
// room) and returns the end of what it wrote; *lost receives their losses
// or-ed together.
char* PutLookedUp(const ByteTable& t, std::string_view in, char* out, uint8_t* lost);
// For a table that keeps ASCII, the `n` bytes at `in` (up to 64) whose
// bytes past ASCII are known, bit i of `high` set for byte i: the runs of
// ASCII between them copied 16 bytes at a time, each byte past ASCII
// looked up. `in` is read up to 15 bytes past its n, `out` has
// LookedUpRoom(t, n) bytes of room; returns the end of what it wrote, and
// *lost receives the losses or-ed together.
inline char* PutMarkedLookedUp(const ByteTable& t, const char* in, size_t n, uint64_t high, char* out,
                               uint8_t* lost) {
  constexpr size_t kRun = 16;
  uint8_t lostHere = ByteTable::kLostNothing;
  size_t at = 0;
  for (; high != 0; high &= high - 1) {
    const size_t next = size_t(std::countr_zero(high));
    for (size_t k = at; k < next; k += kRun) std::memcpy(out + (k - at), in + k, kRun);
    out += next - at;
    const uint8_t b = uint8_t(in[next]);
    std::memcpy(out, t.bytes[b], ByteTable::kRoom);
    out += t.length[b];
    lostHere |= t.lost[b];
    at = next + 1;
  }
  for (size_t k = at; k < n; k += kRun) std::memcpy(out + (k - at), in + k, kRun);
  *lost = lostHere;
  return out + (n - at);
}
// For a table that keeps ASCII, the n bytes at `text` (up to steps * 16)
// whose one byte past ASCII is text[at], recoded where they stand: the
// bytes after it are loaded, its result is written over it, and they are
// stored again behind that, in whole steps. `text` is read up to
// at + 1 + steps * 16 and written up to at + kRoom + steps * 16. Returns the
// recoded length; *lost receives the byte's loss. Most values past ASCII
// hold one such letter, and this takes the same steps for every one.
template <size_t steps>
[[gnu::always_inline]] inline size_t PutOneLookedUpInPlace(const ByteTable& t, char* text, size_t at, size_t n,
                                                           uint8_t* lost) {
  char rest[steps * 16];
  std::memcpy(rest, text + at + 1, sizeof rest);
  const uint8_t b = uint8_t(text[at]);
  std::memcpy(text + at, t.bytes[b], ByteTable::kRoom);
  const size_t length = t.length[b];
  std::memcpy(text + at + length, rest, sizeof rest);
  *lost = t.lost[b];
  return n - 1 + length;
}
// How many bytes of `in` lost `what`.
uint64_t CountLost(const ByteTable& t, std::string_view in, uint8_t what);

// The byte of a single-byte target for each code point below 10000h it was
// given, in two levels: a page of 256 code points for each high byte that
// has any.
struct CodePointBytes {
  static constexpr int16_t kAbsent = -1;
  uint16_t pageOf[256] = {};   // 0: no page; else 1 + the page's number
  std::vector<int16_t> pages;  // 256 entries a page: the byte, or kAbsent
};

// Nothing is kept for a code point past the table's reach (10000h and
// beyond): its look-up finds none.
void CodePointBytesSet(CodePointBytes* t, uint32_t cp, uint8_t byte);

// The byte for `cp`, or kAbsent.
inline int CodePointByte(const CodePointBytes& t, uint32_t cp) {
  if (cp > 0xFFFF) return CodePointBytes::kAbsent;
  const uint16_t page = t.pageOf[cp >> 8];
  if (page == 0) return CodePointBytes::kAbsent;
  return t.pages[size_t(page - 1) * 256 + (cp & 0xFF)];
}

}  // namespace plat
