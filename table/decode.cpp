// Decoding: the raw record into the record buffer, field by field or whole,
// and the blank record.
// Nothing here allocates: the per-record path works on fixed local texts.
#include "table/decode.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "base/blank_scan.h"
#include "base/short_copy.h"
#include "runtime/country.h"
#include "table/real48.h"

namespace {

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

int HexValue(uint8_t c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void PutInt32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

enum class Simple { kNotANumber, kValue, kOtherShape };

// The common shape of a stored real, an optional sign, digits and an optional
// point with digits, taken without a text: when its digits make an integer
// below 2^53 and it has at most 22 places, one division by an exact power of
// ten is correctly rounded, so the value is the very double from_chars
// gives. Any other text (an exponent, a stray character, many digits) is
// kOtherShape, for the general path; kNotANumber only where that path
// refuses the text too.
Simple ParseSimpleDecimal(const uint8_t* s, size_t n, double* out) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // m may wrap past 19 digits; such a text goes to the general path.
  uint64_t m = 0;
  const size_t intStart = i;
  while (i < n && IsDigit(s[i])) m = m * 10 + (s[i++] - '0');
  const size_t digits = i - intStart;
  if (digits == 0) return Simple::kNotANumber;
  size_t places = 0;
  if (i < n && s[i] == '.') {
    const size_t fracStart = ++i;
    while (i < n && IsDigit(s[i])) m = m * 10 + (s[i++] - '0');
    places = i - fracStart;
    if (places == 0) return Simple::kNotANumber;
  }
  if (i != n || digits + places > 19 || m > (uint64_t{1} << 53) || places > 22) return Simple::kOtherShape;
  double v = static_cast<double>(m);
  if (places > 0) v /= kExactPow10[places];
  *out = negative ? -v : v;
  return Simple::kValue;
}

void WriteDateSlot(uint8_t* slot, const uint8_t text[8]) {
  slot[0] = kDateTextLen;
  std::memcpy(slot + 1, text, kDateTextLen);
}

}  // namespace

bool ParseDbfInteger(const uint8_t* s, size_t n, int32_t* out) {
  *out = 0;
  size_t i = LeadingBlanks(s, n);
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i < n && s[i] == '$') {
    if (++i == n) return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
      int d = HexValue(s[i]);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint64_t>(d);
      if (v > 0xFFFFFFFFu) return false;
    }
    uint32_t u = static_cast<uint32_t>(v);
    if (negative) u = 0u - u;
    *out = static_cast<int32_t>(u);
    return true;
  }
  if (i == n) return false;
  // The value only grows digit by digit, so one range check after the digits
  // says what a check after each would; beyond leading zeros, 19 digits
  // cannot overflow 64 bits, and more are out of range anyway.
  while (i < n && s[i] == '0') ++i;
  const size_t significant = i;
  uint64_t v = 0;
  while (i < n && IsDigit(s[i])) v = v * 10 + (s[i++] - '0');
  if (i != n || i - significant > 19 || v > 2147483648u) return false;
  if (!negative && v > 2147483647u) return false;
  *out = negative ? static_cast<int32_t>(0 - v) : static_cast<int32_t>(v);
  return true;
}

bool ParseDbfReal(const uint8_t* s, size_t n, double* out) {
  *out = 0;
  size_t i = LeadingBlanks(s, n);
  switch (ParseSimpleDecimal(s + i, n - i, out)) {
    case Simple::kValue: return true;
    case Simple::kNotANumber: return false;
    case Simple::kOtherShape: break;
  }
  // The shape is checked on the stored bytes, which the standard conversion
  // then reads where they stand, so a text of any width is read whole. It
  // takes no leading "+".
  const size_t first = i < n && s[i] == '+' ? i + 1 : i;
  auto digits = [&]() {
    size_t start = i;
    while (i < n && IsDigit(s[i])) ++i;
    return i > start;
  };
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < n && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != n) return false;
  const char* const begin = reinterpret_cast<const char*>(s + first);
  const char* const end = reinterpret_cast<const char*>(s + n);
  double v = 0;
  auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr != end) return false;
  *out = v;
  return true;
}

uint8_t DateSeparator(uint8_t dateFormat) {
  switch (dateFormat) {
    case 1: case 4: case 5: case 6: return '.';
    case 3: return '-';
    default: return '/';
  }
}

void FormatDbfDate(const uint8_t d[8], uint8_t dateFormat, uint8_t out[8]) {
  // d is YYYYMMDD; the two-digit parts go out in the format's order, read
  // straight from d (parts gathered in local arrays first cost a stalled
  // reload for every date).
  int first, second, third;  // offsets of the parts within d
  switch (dateFormat) {
    case 0: first = 4; second = 6; third = 2; break;   // MM DD YY
    case 1: first = 2; second = 4; third = 6; break;   // YY MM DD
    default: first = 6; second = 4; third = 2; break;  // DD MM YY
  }
  const uint8_t sep = DateSeparator(dateFormat);
  out[0] = d[first];
  out[1] = d[first + 1];
  out[2] = sep;
  out[3] = d[second];
  out[4] = d[second + 1];
  out[5] = sep;
  out[6] = d[third];
  out[7] = d[third + 1];
}

namespace {

// How many fields, from the first, have their slot inside the record buffer:
// every one, unless a caller's buffer is smaller than the record needs.
size_t FieldsThatFit(const WorkArea& wa) {
  const std::vector<FieldDescriptor>& fields = wa.header.fields;
  if (fields.empty()) return 0;
  const FieldDescriptor& last = fields.back();
  if (last.slot + SlotSize(last) <= wa.recordBufferSize) return fields.size();
  size_t k = 0;
  while (k < fields.size() && fields[k].slot + SlotSize(fields[k]) <= wa.recordBufferSize) ++k;
  return k;
}

bool FitsTheBuffer(const WorkArea& wa, const FieldDescriptor& f) {
  return f.slot + SlotSize(f) <= wa.recordBufferSize;
}

// One field's slot from its stored text in the raw record.
inline void DecodeSlot(const FieldDescriptor& f, const uint8_t* raw, uint8_t* buf) {
  uint8_t* out = buf + f.slot;
  const uint8_t* text = raw + f.offset;  // the header check keeps it inside the record
  const Decoding decoding = f.decoding;
  switch (decoding) {
    case Decoding::kText:
      out[0] = f.length;
      ShortCopy(out + 1, text, f.length);
      break;
    case Decoding::kDate:
      // The header check keeps a D field at 8 characters or more, and only
      // the first 8 make the date.
      out[0] = kDateTextLen;
      FormatDbfDate(text, DateFormat, out + 1);
      break;
    case Decoding::kLogical: {
      const uint8_t c = f.length > 0 ? text[0] : ' ';
      out[0] = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1 : 0;
      break;
    }
    case Decoding::kMemo:
    case Decoding::kNumber:
      // The whole stored text: the header check keeps a memo field within
      // the work text, and a numeric field is read however wide it is.
      // Visual FoxPro's memo fields hold the number itself.
      if (decoding == Decoding::kMemo && f.row->binary) {
        std::memcpy(out, text, kBinaryBlockLength);
      } else if (decoding == Decoding::kNumber && f.decimals > 0) {
        double v = 0;
        ParseDbfReal(text, f.length, &v);
        EncodeReal48(v, out);
      } else {
        int32_t v = 0;
        ParseDbfInteger(text, f.length, &v);
        PutInt32(out, v);
      }
      break;
    case Decoding::kInteger:
    case Decoding::kDouble:
    case Decoding::kCurrency:
    case Decoding::kDateTime:
    case Decoding::kVarchar:
    case Decoding::kOpaque:
      // The later families' values as stored: what they mean is read from
      // the stored bytes by those who write them.
      ShortCopy(out, text, f.length);
      break;
    case Decoding::kNullFlags:
    case Decoding::kNone:
      break;
  }
}

// The deleted flag and every field, whether decoded before or not.
void DecodeWhole(WorkArea& wa) {
  // Held in locals: a byte stored below could, for the compiler, change the
  // work area, and every field would start with reloading its pointers.
  uint8_t* const buf = wa.recordBuffer;
  const uint8_t* const raw = wa.record;
  if (!buf || !raw) return;
  const FieldDescriptor* const fields = wa.header.fields.data();
  buf[0] = raw[0] == kDeletedMark ? 1 : 0;
  const size_t count = FieldsThatFit(wa);
  for (size_t k = 0; k < count; ++k) DecodeSlot(fields[k], raw, buf);
  wa.fieldsDecoded += count;
  wa.decoded.set();
}

}  // namespace

uint16_t RecordBufferSize(const DbfHeader& header) {
  unsigned size = 1;
  for (const FieldDescriptor& f : header.fields) size += SlotSize(f);
  return static_cast<uint16_t>(size);
}

void DecodeRecord(WorkArea& wa) {
  NoDatabaseInUse(wa, "DecodeRecord");
  DecodeWhole(wa);
}

void RecordChanged(WorkArea& wa) {
  if (!wa.ownBuffer.empty()) {
    wa.decoded.reset();
  } else {
    DecodeWhole(wa);
  }
}

void DecodeFieldNow(WorkArea& wa, uint8_t n) {
  uint8_t* const buf = wa.recordBuffer;
  const uint8_t* const raw = wa.record;
  const std::vector<FieldDescriptor>& fields = wa.header.fields;
  if (!buf || !raw || size_t{n} > fields.size()) return;
  if (n > 0) {
    const FieldDescriptor& f = fields[n - 1];
    if (FitsTheBuffer(wa, f)) {
      DecodeSlot(f, raw, buf);
      ++wa.fieldsDecoded;
    }
    wa.decoded[n] = true;
    return;
  }
  // The whole buffer: what is not decoded yet.
  buf[0] = raw[0] == kDeletedMark ? 1 : 0;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (wa.decoded[k + 1]) continue;
    const FieldDescriptor& f = fields[k];
    if (!FitsTheBuffer(wa, f)) continue;
    DecodeSlot(f, raw, buf);
    ++wa.fieldsDecoded;
  }
  wa.decoded.set();
}

void ClearRecord(WorkArea& wa) {
  NoDatabaseInUse(wa, "ClearRecord");
  uint8_t* buf = wa.recordBuffer;
  if (!buf) return;
  buf[0] = 0;
  const size_t count = FieldsThatFit(wa);
  for (size_t k = 0; k < count; ++k) {
    const FieldDescriptor& f = wa.header.fields[k];
    uint8_t* out = buf + f.slot;
    switch (f.decoding) {
      case Decoding::kText:
        out[0] = f.length;
        std::memset(out + 1, ' ', f.length);
        break;
      case Decoding::kDate: {
        const uint8_t s = DateSeparator(DateFormat);
        const uint8_t blank[kDateTextLen] = {' ', ' ', s, ' ', ' ', s, ' ', ' '};
        WriteDateSlot(out, blank);
        break;
      }
      case Decoding::kLogical: out[0] = 0; break;
      case Decoding::kVarchar: std::memset(out, ' ', SlotSize(f)); break;
      // M, N: integer 0 or real 0; the later families' binary values: no value.
      default: std::memset(out, 0, SlotSize(f)); break;
    }
  }
  // Blank values are the current record's now: none comes from the raw record.
  wa.decoded.set();
}
