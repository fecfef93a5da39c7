#pragma once
// The values of the field types stored as binary numbers rather than text,
// each turned into text in the caller's buffer without allocating:
//   I   integer         32-bit little-endian, signed
//   +   autoincrement   as I
//   B   double          64-bit little-endian IEEE 754 (in Visual FoxPro
//                       tables; in dBASE IV tables B is a binary memo)
//   O   double          as B
//   Y   currency        64-bit little-endian signed integer, the value times
//                       10,000 (four decimals, exact)
//   T   date and time   32-bit little-endian Julian day number, then 32-bit
//                       little-endian milliseconds since midnight; both 0 for
//                       no value
//   @   timestamp       as T in the tables this system opens (the writers
//                       that put @ into them store it so); tables of the
//                       dBASE 7 level, which store a big-endian double of
//                       milliseconds instead, are not opened
// And the Visual FoxPro null flags: the system field _NullFlags holds one bit
// for each field that may be null and one for each varchar (V) or varbinary
// (Q) field, in field order from the least significant bit of its first
// byte; a nullable V or Q field has its length bit first, then its null bit.
#include <cstddef>
#include <cstdint>

// Room for the longest text of each formatter.
constexpr size_t kInt32TextMax = 11;     // -2147483648
constexpr size_t kDoubleTextMax = 24;    // -2.2250738585072014e-308
constexpr size_t kCurrencyTextMax = 21;  // -922337203685477.5808

// I and +: the decimal text; returns its length.
size_t FormatInteger32(const uint8_t le[4], char* out);
// B and O: the shortest text that reads back as the same double ("3.25",
// "-0.1", "1e+21"); negative zero is "0". Returns 0, writing nothing, for a
// NaN or an infinity, which are no number a table holds.
size_t FormatDouble(const uint8_t le[8], char* out);
// Y: the exact decimal text, at least two decimals and at most four (the
// trailing zeros after the second dropped): "12.3456", "-1.50", "0.00".
size_t FormatCurrency(const uint8_t le[8], char* out);

// ---- Date and time ------------------------------------------------------------------
struct CalendarDateTime {
  int32_t year = 0;  // 1 to 9999
  uint8_t month = 0, day = 0;
  uint8_t hour = 0, minute = 0, second = 0;  // milliseconds are dropped
};
enum class DateTimeStatus : uint8_t {
  kEmpty,       // no value (all bytes 0, or all blanks): an empty value
  kValue,
  kUnreadable,  // a day outside the years 1 to 9999 or a time of day past 23:59:59.999
};
// T and @: the calendar (Gregorian) date and the time of day.
DateTimeStatus DecodeDateTime(const uint8_t le[8], CalendarDateTime* out);
// The calendar date of a Julian day number; false outside the years 1 to 9999.
bool CalendarOfJulianDay(int64_t julianDay, CalendarDateTime* out);
// The date as the eight digits YYYYMMDD a D field stores, so a caller writes
// it as it writes dates.
void DateDigits(const CalendarDateTime& dt, uint8_t out[8]);
// The time of day as HH:MM:SS.
void TimeText(const CalendarDateTime& dt, char out[8]);

// ---- Visual FoxPro null flags -------------------------------------------------------
// A field descriptor's flags byte (offset 18) in a Visual FoxPro table.
constexpr uint8_t kFieldFlagSystem = 0x01;
constexpr uint8_t kFieldFlagNullable = 0x02;
constexpr uint8_t kFieldFlagBinary = 0x04;
constexpr uint8_t kFieldFlagAutoIncrement = 0x08;

// The bits of one field within _NullFlags; -1 where it has none.
struct NullFlagBits {
  int16_t lengthBit = -1;  // V and Q: set when the value is shorter than the field
  int16_t nullBit = -1;    // nullable fields: set when the value is null
};
// Hands out the bits field by field, in field order (the system field
// _NullFlags itself takes none).
struct NullFlagAssigner {
  int16_t next = 0;
  NullFlagBits Next(uint8_t type, uint8_t flags);
};
// Whether `bit` is set in the _NullFlags bytes flags[0..n); a bit beyond
// them (a damaged table) is clear.
bool NullFlagSet(const uint8_t* flags, size_t n, int bit);
// The length of a V or Q value whose length bit is `shorter`: the field's
// length when clear, else the number in the field's last byte. False, and
// the length 0, when that number does not fit before the last byte.
bool VarLength(const uint8_t* value, uint8_t fieldLength, bool shorter, uint8_t* length);
