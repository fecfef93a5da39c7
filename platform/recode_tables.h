#pragma once
// The tables a recoding looks its characters up in, worked out once through
// iconv when the recoder opens (platform/codepage.cpp): what each byte of a
// single-byte code page (or each ASCII character) becomes in the target, and
// which byte of a single-byte target a code point is.
#include <cstddef>
#include <cstdint>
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

// How many bytes at the front of `s` are ASCII (below 80h).
size_t AsciiPrefix(std::string_view s);

// The room PutLookedUp needs for `n` bytes: each byte's slot is copied
// whole.
inline size_t LookedUpRoom(const ByteTable& t, size_t n) { return n * t.longest + ByteTable::kRoom; }
// Writes the result of every byte of `in` at `out` (LookedUpRoom bytes of
// room) and returns the end of what it wrote; *lost receives their losses
// or-ed together.
char* PutLookedUp(const ByteTable& t, std::string_view in, char* out, uint8_t* lost);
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
