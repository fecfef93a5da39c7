#include "platform/recode_tables.h"

#include <cstring>

namespace plat {

namespace {

// Every byte's slot is copied whole and the end moves on by its result's
// length: no branch a byte.
char* PutEach(const ByteTable& t, std::string_view in, char* o, uint8_t* lost) {
  uint8_t lostHere = ByteTable::kLostNothing;
  for (char c : in) {
    const uint8_t b = uint8_t(c);
    std::memcpy(o, t.bytes[b], ByteTable::kRoom);
    o += t.length[b];
    lostHere |= t.lost[b];
  }
  *lost = lostHere;
  return o;
}

}  // namespace

char* PutLookedUp(const ByteTable& t, std::string_view in, char* out, uint8_t* lost) {
  if (!t.asciiKept) return PutEach(t, in, out, lost);
  // Most text is ASCII, which such a table keeps: copied as it is up to
  // the first byte that is not.
  const size_t ascii = AsciiPrefix(in);
  if (ascii > 0) std::memcpy(out, in.data(), ascii);
  *lost = ByteTable::kLostNothing;
  return ascii == in.size() ? out + ascii : PutEach(t, in.substr(ascii), out + ascii, lost);
}

uint64_t CountLost(const ByteTable& t, std::string_view in, uint8_t what) {
  uint64_t n = 0;
  for (char c : in) n += t.lost[uint8_t(c)] == what;
  return n;
}

void CodePointBytesSet(CodePointBytes* t, uint32_t cp, uint8_t byte) {
  if (cp > 0xFFFF) return;
  uint16_t& page = t->pageOf[cp >> 8];
  if (page == 0) {
    t->pages.resize(t->pages.size() + 256, CodePointBytes::kAbsent);
    page = uint16_t(t->pages.size() / 256);
  }
  t->pages[size_t(page - 1) * 256 + (cp & 0xFF)] = int16_t(byte);
}

}  // namespace plat
