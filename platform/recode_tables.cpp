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

// A table that keeps ASCII: most text is ASCII, copied as it is eight bytes
// at a time where it can be; a byte past ASCII among eight is looked up, and
// so is every byte of the last few, as PutEach does.
char* PutKeepingAscii(const ByteTable& t, std::string_view in, char* o, uint8_t* lost) {
  using namespace recode_tables_detail;
  uint8_t lostHere = ByteTable::kLostNothing;
  const char* p = in.data();
  const char* const end = p + in.size();
  while (end - p >= 8) {
    if (HighBitsAt(p) == 0) {
      std::memcpy(o, p, 8);
      o += 8;
      p += 8;
      continue;
    }
    const uint8_t b = uint8_t(*p++);
    std::memcpy(o, t.bytes[b], ByteTable::kRoom);
    o += t.length[b];
    lostHere |= t.lost[b];
  }
  o = PutEach(t, {p, size_t(end - p)}, o, lost);
  *lost |= lostHere;
  return o;
}

}  // namespace

char* PutLookedUp(const ByteTable& t, std::string_view in, char* out, uint8_t* lost) {
  return t.asciiKept ? PutKeepingAscii(t, in, out, lost) : PutEach(t, in, out, lost);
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
