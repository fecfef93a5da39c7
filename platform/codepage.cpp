// Code page conversion as iconv has it, in two steps (source to UCS-4, UCS-4
// to target) so that a character the target lacks can be replaced alone.
// Where a code page holds one byte per character, iconv's view of its 256
// bytes is taken once into a table (platform/recode_tables.h); only other
// multi-byte code pages are recoded through iconv a character at a time.
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/utf8.h"

namespace plat {
namespace {

constexpr uint8_t kReplacement = '?';
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);
constexpr char kUnicode[] = "UCS-4LE";
constexpr char kUtf8[] = "UTF-8";

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool IconvKnows(const std::string& name) {
  iconv_t cd = iconv_open(kUnicode, name.c_str());
  if (cd == kNoConversion) return false;
  iconv_close(cd);
  return true;
}

// A little-endian UCS-4 character.
uint32_t CodePointAt(const char* p) {
  return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
         uint32_t(uint8_t(p[3])) << 24;
}

// The longest sequence iconv reads as one character of a multi-byte code
// page (ISO-2022 escapes aside).
constexpr size_t kLongestSequence = 8;

// True when iconv takes the `n` bytes at `in` for the beginning of a
// character that the text cuts off.
bool CutOffCharacter(iconv_t cd, const char* in, size_t n) {
  char out[4];
  char* op = out;
  size_t room = sizeof out;
  size_t left = n;
  const size_t rc = iconv(cd, const_cast<char**>(&in), &left, &op, &room);
  const bool cut = rc == size_t(-1) && errno == EINVAL && left == n;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return cut;
}

// The length of the malformed sequence at `in`: its longest beginning that
// could still have been a character (at least one byte), so what follows it
// is read afresh.
size_t MalformedLength(iconv_t cd, const char* in, size_t left) {
  size_t length = 1;
  while (length < left && length < kLongestSequence && CutOffCharacter(cd, in, length + 1)) ++length;
  return length;
}

// The character a decoder still holds, if any: a decoder that composes a
// letter with a combining mark (1255, 1258) holds each letter back until it
// sees the next byte. Ends in the initial state.
bool HeldCodePoint(iconv_t cd, uint32_t* cp) {
  char out[4];
  char* op = out;
  size_t room = sizeof out;
  iconv(cd, nullptr, nullptr, &op, &room);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (op != out + 4) return false;
  *cp = CodePointAt(out);
  return true;
}

// One code point from the source bytes at *in (at most *left of them), or
// false with the malformed sequence there skipped. A sequence cut off by the
// end of the text is malformed too.
bool NextCodePoint(iconv_t cd, const char** in, size_t* left, uint32_t* cp) {
  char out[4];
  char* op = out;
  size_t room = sizeof out;
  // iconv converts as much as fits: room for one UCS-4 character.
  const char* start = *in;
  const size_t had = *left;
  iconv(cd, const_cast<char**>(in), left, &op, &room);
  if (op == out + 4) {
    *cp = CodePointAt(out);
    return true;
  }
  // A letter held back before a malformed sequence is a character of its
  // own.
  if (HeldCodePoint(cd, cp)) return true;
  const size_t n = MalformedLength(cd, start, had);
  *in = start + n;
  *left = had - n;
  return false;
}

// As much as one character may become in the target.
constexpr size_t kLongestResult = ByteTable::kRoom;

// The target's bytes for one code point at `out` (room for kLongestResult),
// their count in *n; false when it has none.
bool EncodeCodePointAt(iconv_t cd, uint32_t cp, char* out, size_t* n) {
  char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF), char(cp >> 24)};
  char* ip = in;
  size_t left = sizeof in;
  char* op = out;
  size_t room = kLongestResult;
  if (iconv(cd, &ip, &left, &op, &room) == size_t(-1)) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  // A stateful target (ISO-2022) ends its sequence here.
  iconv(cd, nullptr, nullptr, &op, &room);
  *n = size_t(op - out);
  return true;
}

bool EncodeCodePoint(iconv_t cd, uint32_t cp, std::string* out) {
  char buf[kLongestResult];
  size_t n = 0;
  if (!EncodeCodePointAt(cd, cp, buf, &n)) return false;
  out->append(buf, n);
  return true;
}

// What iconv reads one byte as, alone.
enum class ByteAlone {
  kChar,
  kMalformed,
  // The beginning of a longer character, a letter held back for a combining
  // mark that may follow, or more than one character.
  kNotAlone,
};

ByteAlone ReadByteAlone(iconv_t cd, uint8_t b, uint32_t* cp) {
  const char byte = char(b);
  const char* in = &byte;
  size_t left = 1;
  char out[8];
  char* op = out;
  size_t room = sizeof out;
  const size_t rc = iconv(cd, const_cast<char**>(&in), &left, &op, &room);
  const bool illegal = rc == size_t(-1) && errno == EILSEQ;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (left == 0 && op == out + 4) {
    *cp = CodePointAt(out);
    return ByteAlone::kChar;
  }
  return illegal && op == out ? ByteAlone::kMalformed : ByteAlone::kNotAlone;
}

// Entry `b` of `t`: "?", which loses `what`.
void SetReplaced(ByteTable* t, uint8_t b, uint8_t what) {
  t->bytes[b][0] = char(kReplacement);
  t->length[b] = 1;
  t->lost[b] = what;
}

// Entry `b` of `t`: what iconv writes for `cp` in the target.
void SetEncoded(iconv_t from, uint32_t cp, uint8_t b, ByteTable* t) {
  std::string bytes;
  if (!EncodeCodePoint(from, cp, &bytes)) return SetReplaced(t, b, ByteTable::kNoEquivalent);
  std::memcpy(t->bytes[b], bytes.data(), bytes.size());
  t->length[b] = uint8_t(bytes.size());
  t->lost[b] = ByteTable::kLostNothing;
}

// The table's summary, once every entry is set.
void Summarise(ByteTable* t) {
  t->longest = 0;
  t->asciiKept = true;
  for (int b = 0; b < 256; ++b) {
    t->longest = std::max(t->longest, size_t(t->length[b]));
    if (b < 0x80) t->asciiKept = t->asciiKept && t->length[b] == 1 && t->bytes[b][0] == char(b);
  }
}

// Every byte's result when the source holds one byte per character; false
// when it does not.
bool BuildSourceTable(iconv_t to, iconv_t from, ByteTable* t) {
  for (int b = 0; b < 256; ++b) {
    uint32_t cp = 0;
    switch (ReadByteAlone(to, uint8_t(b), &cp)) {
      case ByteAlone::kChar: SetEncoded(from, cp, uint8_t(b), t); break;
      case ByteAlone::kMalformed: SetReplaced(t, uint8_t(b), ByteTable::kMalformed); break;
      case ByteAlone::kNotAlone: return false;
    }
  }
  Summarise(t);
  return true;
}

// A UTF-8 source's ASCII characters' results; a byte from 80h up is never a
// character alone.
void BuildAsciiTable(iconv_t from, ByteTable* t) {
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80)
      SetEncoded(from, uint32_t(b), uint8_t(b), t);
    else
      SetReplaced(t, uint8_t(b), ByteTable::kMalformed);
  }
  Summarise(t);
}

// For a target that holds one byte per character, the byte iconv writes
// for each code point one of its bytes reads as; false when the target
// holds more (or `cd`, its decoder, reads a byte as no character alone).
bool BuildTargetTable(iconv_t cd, iconv_t from, CodePointBytes* t) {
  for (int b = 0; b < 256; ++b) {
    uint32_t cp = 0;
    const ByteAlone read = ReadByteAlone(cd, uint8_t(b), &cp);
    if (read == ByteAlone::kNotAlone) return false;
    std::string bytes;
    if (read == ByteAlone::kChar && EncodeCodePoint(from, cp, &bytes) && bytes.size() == 1)
      CodePointBytesSet(t, cp, uint8_t(bytes[0]));
  }
  return true;
}

Recoder::Target TargetFor(const std::string& target, iconv_t from, CodePointBytes* t) {
  if (target == kUtf8) return Recoder::Target::kUtf8;
  iconv_t cd = iconv_open(kUnicode, target.c_str());
  if (cd == kNoConversion) return Recoder::Target::kIconv;
  const bool single = BuildTargetTable(cd, from, t);
  iconv_close(cd);
  if (single) return Recoder::Target::kSingleByte;
  *t = CodePointBytes{};
  return Recoder::Target::kIconv;
}

// Writes `cp`, or "?" counted as without an equivalent.
void PutCodePoint(Recoder* r, uint32_t cp, std::string* out) {
  if (EncodeCodePoint(static_cast<iconv_t>(r->fromUnicode), cp, out)) return;
  out->push_back(char(kReplacement));
  ++r->replaced;
}

void PutMalformed(Recoder* r, std::string* out) {
  out->push_back(char(kReplacement));
  ++r->malformed;
}

// The same at `o`, which has room for kLongestResult bytes; each returns the
// end of what it wrote.
char* PutCodePointAt(Recoder* r, uint32_t cp, char* o) {
  size_t n = 0;
  if (EncodeCodePointAt(static_cast<iconv_t>(r->fromUnicode), cp, o, &n)) return o + n;
  *o = char(kReplacement);
  ++r->replaced;
  return o + 1;
}

char* PutMalformedAt(Recoder* r, char* o) {
  *o = char(kReplacement);
  ++r->malformed;
  return o + 1;
}

// Counted only for a value that lost something: most lose nothing.
char* RecodeByTable(Recoder* r, std::string_view in, char* o) {
  uint8_t lost = ByteTable::kLostNothing;
  o = PutLookedUp(r->bytes, in, o, &lost);
  if (lost != ByteTable::kLostNothing) CountLosses(r, in, lost);
  return o;
}

// A character of a UTF-8 source past ASCII, `stored` its bytes.
char* PutUtf8Character(Recoder* r, uint32_t cp, std::string_view stored, char* o) {
  if (r->target == Recoder::Target::kUtf8) {
    std::memcpy(o, stored.data(), stored.size());
    return o + stored.size();
  }
  if (r->target == Recoder::Target::kSingleByte) {
    const int b = CodePointByte(r->codePoints, cp);
    if (b != CodePointBytes::kAbsent) {
      *o = char(b);
      return o + 1;
    }
  }
  // Past the table (most often a character the target lacks): iconv says.
  return PutCodePointAt(r, cp, o);
}

// Out of line, as is the path through iconv, so that the look-up of a
// single-byte source is reached without saving what they need.
[[gnu::noinline]] char* RecodeUtf8(Recoder* r, std::string_view in, char* o) {
  size_t i = 0;
  while (i < in.size()) {
    if (const size_t ascii = AsciiPrefix(in.substr(i))) {
      const std::string_view run = in.substr(i, ascii);
      if (r->bytes.asciiKept) {
        std::memcpy(o, run.data(), ascii);
        o += ascii;
      } else {
        o = RecodeByTable(r, run, o);
      }
      i += ascii;
      continue;
    }
    const Utf8Char u = DecodeUtf8(in.substr(i));
    if (u.result == Utf8Result::kChar)
      o = PutUtf8Character(r, u.codePoint, in.substr(i, u.length), o);
    else
      o = PutMalformedAt(r, o);
    i += u.length > 0 ? u.length : 1;
  }
  return o;
}

// A character of UTF-8 past ASCII is two bytes or more, and becomes at most
// kLongestResult bytes; a malformed byte becomes one.
constexpr size_t kUtf8Growth = kLongestResult / 2;

[[gnu::noinline]] void RecodeThroughIconv(Recoder* r, std::string_view in, std::string* out) {
  iconv_t to = static_cast<iconv_t>(r->toUnicode);
  const char* p = in.data();
  size_t left = in.size();
  uint32_t cp = 0;
  while (left > 0) {
    if (NextCodePoint(to, &p, &left, &cp))
      PutCodePoint(r, cp, out);
    else
      PutMalformed(r, out);
  }
  // The value's last letter may still be held back.
  if (HeldCodePoint(to, &cp)) PutCodePoint(r, cp, out);
}

}  // namespace

std::string CodePageName(const std::string& name) {
  std::string n = Upper(Trim(name));
  for (const char* prefix : {"ANSI ", "OEM "})
    if (n.rfind(prefix, 0) == 0) n = Trim(n.substr(std::strlen(prefix)));
  if (n == "UTF8") n = kUtf8;
  if (AllDigits(n)) {
    // "88591" is how some tools write ISO-8859-1; other numbers are code pages.
    if (n.size() > 4 && n.rfind("8859", 0) == 0)
      n = "ISO-8859-" + n.substr(4);
    else
      n = "CP" + n;
  }
  return IconvKnows(n) ? n : std::string();
}

bool RecoderOpen(Recoder* r, const std::string& from, const std::string& to) {
  *r = Recoder{};
  const std::string source = CodePageName(from), target = CodePageName(to);
  if (source.empty() || target.empty()) return false;
  iconv_t a = iconv_open(kUnicode, source.c_str());
  if (a == kNoConversion) return false;
  iconv_t b = iconv_open(target.c_str(), kUnicode);
  if (b == kNoConversion) {
    iconv_close(a);
    return false;
  }
  r->toUnicode = a;
  r->fromUnicode = b;
  if (source == kUtf8) {
    r->source = Recoder::Source::kUtf8;
    BuildAsciiTable(b, &r->bytes);
    r->target = TargetFor(target, b, &r->codePoints);
  } else if (BuildSourceTable(a, b, &r->bytes)) {
    r->source = Recoder::Source::kByteTable;
  }
  return true;
}

bool WritesAsciiLineBytes(const std::string& name) {
  const std::string target = CodePageName(name);
  if (target.empty()) return false;
  iconv_t cd = iconv_open(target.c_str(), kUnicode);
  if (cd == kNoConversion) return false;
  bool ascii = true;
  for (char c : {'\r', '\n', char(kReplacement)}) {
    std::string bytes;
    ascii = ascii && EncodeCodePoint(cd, uint32_t(c), &bytes) && bytes == std::string(1, c);
  }
  iconv_close(cd);
  return ascii;
}

size_t RecodeRoom(const Recoder& r, size_t n) {
  switch (r.source) {
    case Recoder::Source::kByteTable: return LookedUpRoom(r.bytes, n);
    case Recoder::Source::kUtf8: {
      const size_t past = r.target == Recoder::Target::kUtf8 ? 1 : kUtf8Growth;
      return n * std::max(r.bytes.longest, past) + ByteTable::kRoom;
    }
    case Recoder::Source::kIconv: return 0;
  }
  return 0;
}

size_t RecodeInto(Recoder* r, std::string_view in, char* out) {
  char* const end = r->source == Recoder::Source::kUtf8 ? RecodeUtf8(r, in, out) : RecodeByTable(r, in, out);
  return size_t(end - out);
}

void CountLosses(Recoder* r, std::string_view in, uint8_t lost) {
  if (lost & ByteTable::kNoEquivalent) r->replaced += CountLost(r->bytes, in, ByteTable::kNoEquivalent);
  if (lost & ByteTable::kMalformed) r->malformed += CountLost(r->bytes, in, ByteTable::kMalformed);
}

bool KeepsAscii(const Recoder& r) { return r.source != Recoder::Source::kIconv && r.bytes.asciiKept; }

bool GivesAsciiOnlyFromAscii(const Recoder& r) {
  if (!KeepsAscii(r)) return false;
  if (r.source == Recoder::Source::kUtf8) return r.target == Recoder::Target::kUtf8;
  for (int b = 0x80; b < 256; ++b)
    for (size_t i = 0; i < r.bytes.length[b]; ++i)
      if (uint8_t(r.bytes.bytes[b][i]) < 0x80 && r.bytes.bytes[b][i] != char(kReplacement)) return false;
  return true;
}

void Recode(Recoder* r, std::string_view in, std::string* out) {
  if (r->source == Recoder::Source::kIconv) return RecodeThroughIconv(r, in, out);
  const size_t start = out->size();
  out->resize(start + RecodeRoom(*r, in.size()));
  out->resize(start + RecodeInto(r, in, out->data() + start));
}

Recoder::~Recoder() { RecoderClose(this); }

Recoder::Recoder(Recoder&& other) noexcept { *this = std::move(other); }

Recoder& Recoder::operator=(Recoder&& other) noexcept {
  if (this == &other) return *this;
  RecoderClose(this);
  toUnicode = std::exchange(other.toUnicode, nullptr);
  fromUnicode = std::exchange(other.fromUnicode, nullptr);
  source = other.source;
  target = other.target;
  bytes = other.bytes;
  codePoints = std::move(other.codePoints);
  replaced = other.replaced;
  malformed = other.malformed;
  return *this;
}

void RecoderClose(Recoder* r) {
  if (r->toUnicode) iconv_close(static_cast<iconv_t>(r->toUnicode));
  if (r->fromUnicode) iconv_close(static_cast<iconv_t>(r->fromUnicode));
  r->toUnicode = r->fromUnicode = nullptr;
}

}  // namespace plat
