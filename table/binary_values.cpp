// Binary field values as text, and the Visual FoxPro null flags.
#include "table/binary_values.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t kFirstJulianDay = 1721426;  // 0001-01-01
constexpr int64_t kLastJulianDay = 5373484;   // 9999-12-31
constexpr uint32_t kMillisecondsPerDay = 86400000;
constexpr int kCurrencyDecimals = 4;
constexpr uint64_t kCurrencyScale = 10000;  // 10 to the kCurrencyDecimals
constexpr int kCurrencyDecimalsKept = 2;  // trailing zeros beyond these are dropped

uint64_t Le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The digits of u, most significant first, at out; returns how many.
size_t Digits(uint64_t u, char* out) {
  char tmp[20];
  size_t n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  for (size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

// Magnitude of a signed value, INT64_MIN included.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

void TwoDigits(unsigned v, char* out) {
  out[0] = static_cast<char>('0' + v / 10);
  out[1] = static_cast<char>('0' + v % 10);
}

bool AllBytes(const uint8_t* p, size_t n, uint8_t b) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != b) return false;
  return true;
}

}  // namespace

size_t FormatInteger32(const uint8_t le[4], char* out) {
  const int32_t v = static_cast<int32_t>(Le32(le));
  size_t n = 0;
  if (v < 0) out[n++] = '-';
  return n + Digits(Magnitude(v), out + n);
}

size_t FormatDouble(const uint8_t le[8], char* out) {
  double v = std::bit_cast<double>(Le64(le));
  if (!std::isfinite(v)) return 0;
  if (v == 0) v = 0;  // negative zero as "0"
  const auto r = std::to_chars(out, out + kDoubleTextMax, v);
  return static_cast<size_t>(r.ptr - out);
}

size_t FormatCurrency(const uint8_t le[8], char* out) {
  const int64_t v = static_cast<int64_t>(Le64(le));
  const uint64_t u = Magnitude(v);
  const uint64_t whole = u / kCurrencyScale;
  const unsigned fraction = static_cast<unsigned>(u % kCurrencyScale);
  size_t n = 0;
  if (v < 0) out[n++] = '-';
  n += Digits(whole, out + n);
  out[n++] = '.';
  char decimals[kCurrencyDecimals];
  TwoDigits(fraction / 100, decimals);
  TwoDigits(fraction % 100, decimals + 2);
  int kept = kCurrencyDecimals;
  while (kept > kCurrencyDecimalsKept && decimals[kept - 1] == '0') --kept;
  std::memcpy(out + n, decimals, static_cast<size_t>(kept));
  return n + static_cast<size_t>(kept);
}

bool CalendarOfJulianDay(int64_t julianDay, CalendarDateTime* out) {
  if (julianDay < kFirstJulianDay || julianDay > kLastJulianDay) return false;
  // The Julian day number to the Gregorian calendar, in whole numbers
  // (valid for every day from the year 1 on).
  const int64_t f = julianDay + 1401 + (((4 * julianDay + 274277) / 146097) * 3) / 4 - 38;
  const int64_t e = 4 * f + 3;
  const int64_t g = (e % 1461) / 4;
  const int64_t h = 5 * g + 2;
  const int64_t day = (h % 153) / 5 + 1;
  const int64_t month = (h / 153 + 2) % 12 + 1;
  const int64_t year = e / 1461 - 4716 + (14 - month) / 12;
  out->year = static_cast<int32_t>(year);
  out->month = static_cast<uint8_t>(month);
  out->day = static_cast<uint8_t>(day);
  return true;
}

DateTimeStatus DecodeDateTime(const uint8_t le[8], CalendarDateTime* out) {
  *out = CalendarDateTime{};
  if (AllBytes(le, 8, 0) || AllBytes(le, 8, ' ')) return DateTimeStatus::kEmpty;
  const int32_t day = static_cast<int32_t>(Le32(le));
  const uint32_t ms = Le32(le + 4);
  if (ms >= kMillisecondsPerDay || !CalendarOfJulianDay(day, out)) {
    *out = CalendarDateTime{};
    return DateTimeStatus::kUnreadable;
  }
  const uint32_t seconds = ms / 1000;
  out->hour = static_cast<uint8_t>(seconds / 3600);
  out->minute = static_cast<uint8_t>(seconds / 60 % 60);
  out->second = static_cast<uint8_t>(seconds % 60);
  return DateTimeStatus::kValue;
}

void DateDigits(const CalendarDateTime& dt, uint8_t out[8]) {
  const unsigned y = static_cast<unsigned>(dt.year);
  char text[8];
  TwoDigits(y / 100, text);
  TwoDigits(y % 100, text + 2);
  TwoDigits(dt.month, text + 4);
  TwoDigits(dt.day, text + 6);
  std::memcpy(out, text, sizeof text);
}

void TimeText(const CalendarDateTime& dt, char out[8]) {
  TwoDigits(dt.hour, out);
  out[2] = ':';
  TwoDigits(dt.minute, out + 3);
  out[5] = ':';
  TwoDigits(dt.second, out + 6);
}

NullFlagBits NullFlagAssigner::Next(uint8_t type, uint8_t flags) {
  NullFlagBits bits;
  if (flags & kFieldFlagSystem) return bits;
  if (type == 'V' || type == 'Q') bits.lengthBit = next++;
  if (flags & kFieldFlagNullable) bits.nullBit = next++;
  return bits;
}

bool NullFlagSet(const uint8_t* flags, size_t n, int bit) {
  if (bit < 0 || static_cast<size_t>(bit) / 8 >= n) return false;
  return (flags[bit / 8] >> (bit % 8)) & 1;
}

bool VarLength(const uint8_t* value, uint8_t fieldLength, bool shorter, uint8_t* length) {
  *length = 0;
  if (!shorter) {
    *length = fieldLength;
    return true;
  }
  if (fieldLength == 0 || value[fieldLength - 1] >= fieldLength) return false;
  *length = value[fieldLength - 1];
  return true;
}
