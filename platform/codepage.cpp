// Code page conversion through iconv, in two steps (source to UCS-4, UCS-4
// to target) so that a character the target lacks can be replaced alone.
#include "platform/codepage.h"

#include <iconv.h>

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

// One code point from the source bytes at *in (at most *left of them), or
// false with the malformed sequence there skipped. A sequence cut off by the
// end of the text is malformed too.
bool NextCodePoint(const Recoder* r, const char** in, size_t* left, uint32_t* cp) {
  if (r->utf8Source) {
    const Utf8Char u = DecodeUtf8(std::string_view(*in, *left));
    const size_t n = u.length > 0 ? u.length : 1;
    *in += n;
    *left -= n;
    *cp = u.codePoint;
    return u.result == Utf8Result::kChar;
  }
  iconv_t cd = static_cast<iconv_t>(r->toUnicode);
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
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  const size_t n = MalformedLength(cd, start, had);
  *in = start + n;
  *left = had - n;
  return false;
}

// The target's bytes for one code point; false when it has none.
bool EncodeCodePoint(iconv_t cd, uint32_t cp, std::string* out) {
  char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF), char(cp >> 24)};
  char buf[16];
  char* ip = in;
  size_t left = sizeof in;
  char* op = buf;
  size_t room = sizeof buf;
  if (iconv(cd, &ip, &left, &op, &room) == size_t(-1)) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  // A stateful target (ISO-2022) ends its sequence here.
  iconv(cd, nullptr, nullptr, &op, &room);
  out->append(buf, size_t(op - buf));
  return true;
}

// Works out every byte's result when both sides hold one byte per character.
bool BuildByteTable(Recoder* r) {
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    const char* in = &byte;
    size_t left = 1;
    uint32_t cp = 0;
    char out[4];
    char* op = out;
    size_t room = sizeof out;
    iconv_t to = static_cast<iconv_t>(r->toUnicode);
    size_t rc = iconv(to, const_cast<char**>(&in), &left, &op, &room);
    iconv(to, nullptr, nullptr, nullptr, nullptr);
    if (rc == size_t(-1) && errno == EINVAL) return false;  // the start of a longer character
    if (op != out + 4) {
      r->lost[b] = Recoder::kMalformed;
      r->table[b] = kReplacement;
      continue;
    }
    cp = CodePointAt(out);
    std::string bytes;
    if (!EncodeCodePoint(static_cast<iconv_t>(r->fromUnicode), cp, &bytes)) {
      r->lost[b] = Recoder::kNoEquivalent;
      r->table[b] = kReplacement;
      continue;
    }
    if (bytes.size() != 1) return false;
    r->table[b] = uint8_t(bytes[0]);
  }
  return true;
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
  r->utf8Source = source == kUtf8;
  r->byteTable = BuildByteTable(r);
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

void Recode(Recoder* r, std::string_view in, std::string* out) {
  if (r->byteTable) {
    const size_t start = out->size();
    out->resize(start + in.size());
    char* o = out->data() + start;
    uint8_t lost = 0;
    for (size_t i = 0; i < in.size(); ++i) {
      const uint8_t b = uint8_t(in[i]);
      o[i] = char(r->table[b]);
      lost |= r->lost[b];
    }
    // Counted only for a value that lost something: most lose nothing.
    if (lost) {
      for (char c : in) {
        r->replaced += r->lost[uint8_t(c)] == Recoder::kNoEquivalent;
        r->malformed += r->lost[uint8_t(c)] == Recoder::kMalformed;
      }
    }
    return;
  }
  iconv_t to = static_cast<iconv_t>(r->toUnicode);
  iconv_t from = static_cast<iconv_t>(r->fromUnicode);
  const char* p = in.data();
  size_t left = in.size();
  while (left > 0) {
    uint32_t cp = 0;
    if (!NextCodePoint(r, &p, &left, &cp)) {
      out->push_back(char(kReplacement));
      ++r->malformed;
    } else if (!EncodeCodePoint(from, cp, out)) {
      out->push_back(char(kReplacement));
      ++r->replaced;
    }
  }
  iconv(to, nullptr, nullptr, nullptr, nullptr);
}

Recoder::~Recoder() { RecoderClose(this); }

Recoder::Recoder(Recoder&& other) noexcept { *this = std::move(other); }

Recoder& Recoder::operator=(Recoder&& other) noexcept {
  if (this == &other) return *this;
  RecoderClose(this);
  toUnicode = std::exchange(other.toUnicode, nullptr);
  fromUnicode = std::exchange(other.fromUnicode, nullptr);
  utf8Source = other.utf8Source;
  byteTable = other.byteTable;
  std::memcpy(table, other.table, sizeof table);
  std::memcpy(lost, other.lost, sizeof lost);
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
