// The value texts of a conversion, from the stored bytes of a field.
#include "app/value_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/blank_scan.h"
#include "table/decode.h"
#include "table/workarea.h"

namespace {

constexpr uint8_t kNoValue = '*';  // GDAL's and shapelib's "no value", dBASE's overflow

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool AllAre(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

// The stored text without the blanks around it.
std::string_view Trimmed(const uint8_t* stored, size_t width) {
  const size_t end = TrimmedLength(stored, width);
  const size_t start = LeadingBlanks(stored, end);
  return {reinterpret_cast<const char*>(stored + start), end - start};
}

// An optional sign, digits with at most one point among or around them (at
// least one digit), and an optional exponent.
bool IsNumberAtLength(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(uint8_t(s[i]))) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t exponent = i;
    while (i < s.size() && IsDigit(uint8_t(s[i]))) ++i;
    if (i == exponent) return false;
  }
  return i == s.size();
}

// What a byte is to a number at a glance: a digit, the point, or anything
// else (a sign, an exponent, a stray character).
enum NumberByte : uint8_t { kDigitByte = 1, kPointByte = 2, kOtherByte = 4 };
constexpr std::array<uint8_t, 256> NumberBytes() {
  std::array<uint8_t, 256> k{};
  k.fill(kOtherByte);
  for (int c = '0'; c <= '9'; ++c) k[size_t(c)] = kDigitByte;
  k['.'] = kPointByte;
  return k;
}
constexpr std::array<uint8_t, 256> kNumberBytes = NumberBytes();

// Most numbers are digits with a point, perhaps a sign before them: told
// without a branch a byte. Anything else is read the long way. `s` is not
// empty.
bool IsNumber(std::string_view s) {
  size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  unsigned seen = 0, points = 0;
  for (; i < s.size(); ++i) {
    const uint8_t k = kNumberBytes[uint8_t(s[i])];
    seen |= k;
    points += k >> 1;
  }
  if (seen & kOtherByte) return IsNumberAtLength(s);
  return (seen & kDigitByte) && points <= 1;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Whether each of the eight bytes of w is a digit: its high half 3 (30h to
// 3Fh), and still 3 with 6 added (30h to 39h).
bool AllDigits(uint64_t w) {
  constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u, kThrees = 0x3030303030303030u,
                     kSixes = 0x0606060606060606u;
  return (w & kHighHalves) == kThrees && ((w + kSixes) & kHighHalves) == kThrees;
}

int Digit(char c) { return c - '0'; }

// A YYYYMMDD of the calendar: years 1 to 9999, months 1 to 12, the days
// the month has (29 February in leap years only).
bool IsCalendarDate(std::string_view s) {
  if (s.size() != size_t(kDateTextLen)) return false;
  uint64_t w;
  std::memcpy(&w, s.data(), sizeof w);
  if (!AllDigits(w)) return false;
  const int year = Digit(s[0]) * 1000 + Digit(s[1]) * 100 + Digit(s[2]) * 10 + Digit(s[3]);
  const int month = Digit(s[4]) * 10 + Digit(s[5]), day = Digit(s[6]) * 10 + Digit(s[7]);
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && (day <= 28 || day <= DaysIn(year, month));
}

// The length of a written date: DD, MM and YYYY and two separators.
constexpr size_t kDateWritten = 10;

// The date at `out` in the country's order and separator, with its
// four-digit year.
void WriteDate(const char* yyyymmdd, uint8_t dateFormat, uint8_t* out) {
  const char* const year = yyyymmdd;
  const char* const month = yyyymmdd + 4;
  const char* const day = yyyymmdd + 6;
  const uint8_t sep = DateSeparator(dateFormat);
  // Month and day, two digits each, at `at`.
  const auto two = [out](size_t at, const char* digits) {
    out[at] = uint8_t(digits[0]);
    out[at + 1] = uint8_t(digits[1]);
  };
  switch (dateFormat) {
    case 0:  // MM/DD/YYYY
      two(0, month);
      two(3, day);
      std::memcpy(out + 6, year, 4);
      break;
    case 1:  // YYYY.MM.DD
      std::memcpy(out, year, 4);
      two(5, month);
      two(8, day);
      break;
    default:  // DD.MM.YYYY
      two(0, day);
      two(3, month);
      std::memcpy(out + 6, year, 4);
      break;
  }
  out[dateFormat == 1 ? 4 : 2] = sep;
  out[dateFormat == 1 ? 7 : 5] = sep;
}

bool IsLogicalLetter(uint8_t c) {
  switch (c) {
    case 'T': case 't': case 'F': case 'f': case 'Y': case 'y': case 'N': case 'n': return true;
    default: return false;
  }
}

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

ValueFrom AsStored(std::string_view stored, std::string_view* text) {
  *text = stored;
  return ValueFrom::kUnread;
}

// The values stored as text: N, D, L.
ValueFrom StoredText(const ValuePlan& plan, const uint8_t* stored, uint8_t dateFormat, uint8_t* room,
                     std::string_view* text) {
  if (plan.type == Decoding::kLogical) {
    // Its first byte says all, unless it is none of the letters.
    const uint8_t c = stored[0];
    if (c == ' ' || c == '?') return ValueFrom::kTable;
    if (!IsLogicalLetter(c)) return AsStored(Trimmed(stored, plan.width), text);
    room[0] = Upper(c);
    *text = {reinterpret_cast<const char*>(room), 1};
    return ValueFrom::kTable;
  }
  const std::string_view trimmed = Trimmed(stored, plan.width);
  if (trimmed.empty()) return ValueFrom::kTable;
  switch (plan.type) {
    case Decoding::kNumber:
      if (trimmed[0] == char(kNoValue) && AllAre(trimmed, char(kNoValue))) return ValueFrom::kTable;
      if (!IsNumber(trimmed)) return AsStored(trimmed, text);
      *text = trimmed;
      return ValueFrom::kTable;
    case Decoding::kDate:
      if (trimmed[0] == '0' && AllAre(trimmed, '0')) return ValueFrom::kTable;
      if (!IsCalendarDate(trimmed)) return AsStored(trimmed, text);
      WriteDate(trimmed.data(), dateFormat, room);
      *text = {reinterpret_cast<const char*>(room), kDateWritten};
      return ValueFrom::kTable;
    default:
      return ValueFrom::kTable;
  }
}

}  // namespace

ValuePlan PlanValue(const FieldDescriptor& field, bool values) {
  ValuePlan p;
  p.type = field.decoding;
  p.width = field.length;
  p.offset = field.offset;
  const FieldTypeInfo* t = FieldTypeFor(field.type);
  if (!t || t->valueWord.empty() || (values && t->readByValues)) return p;
  p.word = t->valueWord;
  return p;
}

size_t ValueRoom(const ValuePlan& plan) {
  if (!plan.word.empty() || plan.type == Decoding::kNone) return plan.word.size();
  // A value written as stored is at most as long as the field.
  return plan.type == Decoding::kDate ? std::max(size_t{plan.width}, kDateWritten) : plan.width;
}

ValueFrom ReadValueText(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                        std::string_view* text) {
  *text = {};
  return StoredText(plan, record + plan.offset, dateFormat, room, text);
}

const char* UnreadValueWhat(Decoding type) {
  switch (type) {
    case Decoding::kNumber: return "not a number";
    case Decoding::kDate: return "not a calendar date";
    case Decoding::kLogical: return "not a logical letter";
    default: return "not a value";
  }
}
