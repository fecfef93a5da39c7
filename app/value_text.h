#pragma once
// The text a conversion writes for one stored field value: a character
// value without its trailing blanks; with --values, what a number, date,
// logical, the later families' binary values and a memo mean, or the text
// it stores when it means none; otherwise the type's word. The writer and
// the table check both ask here, so the check finds what the conversion
// would write.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/blank_scan.h"
#include "base/number_scan.h"
#include "table/dbf_header.h"
#include "table/decode.h"
#include "table/field_types.h"
#include "table/memo_file.h"
#include "table/workarea.h"

struct ValuePlan;
struct ValueRead;
// The reader of one kind of value, chosen with the plan (see ValueText).
using ValueReader = ValueRead (*)(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                                  std::string_view* text);

// How one field is written, worked out once per run.
struct ValuePlan {
  Decoding type = Decoding::kNone;
  uint8_t width = 0;      // the stored length
  uint16_t offset = 0;    // its first byte in the record (the deletion mark is byte 0)
  std::string_view word;  // written instead of the value; empty: the value
  // Visual FoxPro: the field's bits in the record's _NullFlags (-1: none)
  // and where those bytes stand.
  int16_t nullBit = -1;
  int16_t lengthBit = -1;
  uint16_t nullFlagsAt = 0;
  uint8_t nullFlagsLength = 0;
  // A memo field: the memo file its texts come from (the table's), and
  // whether the record holds the block number as four binary bytes.
  MemoFile* memo = nullptr;
  bool binaryBlock = false;
  MemoLines memoLines = MemoLines::kOneLine;  // how the memo's line breaks are written
  // How many bytes the record holds from the value's first on: a reader may
  // look at more than the value's own at once.
  uint16_t untilEnd = 0;
  ValueReader read = nullptr;  // the reader of its kind of value
};
// Field `field` (0-based) of `table`; `values`: --values is given.
ValuePlan PlanValue(WorkArea& table, size_t field, bool values);
// How field `field` (0-based) of `table` is written in CSV: as --values
// writes it, a memo's text with its line breaks.
ValuePlan CsvValuePlan(WorkArea& table, size_t field);

enum class ValueFrom : uint8_t {
  kTable,   // the table's text: it takes the output code page
  kUnread,  // the stored text of a value --values cannot read (as kTable)
  kLost,    // nothing to write: a memo whose text cannot be read, a binary
            // value that is none (a day outside the calendar, a NaN); an empty text
  kWord,    // the program's own word
};
struct ValueRead {
  ValueFrom from = ValueFrom::kTable;
  MemoFault memoFault = MemoFault::kNone;  // why a memo is kLost
  bool memoCut = false;                    // the memo is longer than the reader takes (kMemoTextMax)
  // The text is ASCII alone (the digits, signs and letters of a value
  // read): a code page that keeps ASCII writes it as it is.
  bool ascii = false;
};

// The room ValueText may write at for `plan`, and the longest text it
// gives, but for a memo's: that one, up to kMemoTextMax bytes, stays where
// the memo file holds it (HoldsLongText).
size_t ValueRoom(const ValuePlan& plan);
// True for the texts that ValueRoom does not bound: memos.
bool HoldsLongText(const ValuePlan& plan);

// The text of `plan` for the record `record` as the table stores it, in
// *text: where the record, the word or the memo file holds it already, or
// written at `room` (ValueRoom(plan) bytes). Valid until the next value is
// read (a memo's) or `room` is written again.
// - C: the characters without trailing blanks;
// - D: a calendar date YYYYMMDD (blanks around it aside) in the order and
//   with the separator of `dateFormat`, four-digit years (03/04/1991,
//   04.03.1991); blank or 00000000 gives an empty text;
// - N, F: the number without the blanks around it; blank or "*" only (no
//   value, or an overflow) gives an empty text;
// - L: T, F, Y or N, upper-cased; blank or "?" gives an empty text;
// - any other stored text of D, N, F and L: as stored, blanks trimmed (kUnread);
// - I, +: the integer; B, O: the shortest text that reads back as the
//   double; Y: the amount with two to four decimals (12.3456, 1.50);
// - T, @: the date as D writes it, a blank, then HH:MM:SS; no value (zeros
//   or blanks) gives an empty text;
// - V: its characters, as many as the null flags say, without trailing blanks;
// - M: the memo's text, on one line unless plan.memoLines keeps its line
//   breaks (table/memo_file.h); a block number of blanks or 0 gives an
//   empty text, a text that cannot be read kLost;
// - a value the null flags mark null: an empty text.
// Words and characters, the most of every conversion, are told in line;
// every other kind of value by the reader its plan chose.
inline ValueRead ValueText(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                           std::string_view* text) {
  if (!plan.word.empty()) {
    *text = plan.word;
    return {ValueFrom::kWord};
  }
  if (plan.type == Decoding::kText && plan.nullBit < 0) {
    const uint8_t* const stored = record + plan.offset;
    *text = {reinterpret_cast<const char*>(stored), TrimmedLength(stored, plan.width)};
    return {};
  }
  return plan.read(plan, record, dateFormat, room, text);
}

// What a value of `type` that cannot be read is not: "a calendar date", ...
const char* UnreadValueWhat(Decoding type);

// ---- The shapes most values have, told in line -------------------------------
// A number of digits with a point in a field of up to 16 bytes, a date that
// fills its field with digits, a logical letter: the writer's loop asks
// here before it calls a value's reader, and each reader of those types
// asks here first too, then reads every other shape the long way.
namespace value_shapes {

inline bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

inline int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Whether each of the eight bytes of w is a digit: its high half 3 (30h to
// 3Fh), and still 3 with 6 added (30h to 39h).
inline bool AllDigits(uint64_t w) {
  constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u, kThrees = 0x3030303030303030u,
                     kSixes = 0x0606060606060606u;
  return (w & kHighHalves) == kThrees && ((w + kSixes) & kHighHalves) == kThrees;
}

inline int Digit(char c) { return c - '0'; }

// A day of the calendar: years 1 to 9999, months 1 to 12, the days the
// month has (29 February in leap years only).
[[gnu::always_inline]] inline bool IsCalendarDay(int year, int month, int day) {
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && (day <= 28 || day <= DaysIn(year, month));
}

// The same for eight digits YYYYMMDD as a little-endian word (YYYY in its
// low bytes): the pairs of digits told at once, each byte's digit times ten
// and its neighbour's added (no byte carries into the next).
[[gnu::always_inline]] inline bool IsCalendarDayWord(uint64_t w) {
  constexpr uint64_t kZeros = 0x3030303030303030u, kEvenBytes = 0x00FF00FF00FF00FFu;
  const uint64_t digits = w - kZeros;
  const uint64_t pairs = (digits * 10 + (digits >> 8)) & kEvenBytes;
  const unsigned month = unsigned(pairs >> 32) & 0xFF, day = unsigned(pairs >> 48);
  // Most days are told at once: a year past 0, a month, a day up to the 28th.
  constexpr uint64_t kYearPairs = 0x00FF00FFu;
  if ((pairs & kYearPairs) != 0 && month - 1 < 12u && day - 1 < 28u) return true;
  return IsCalendarDay(int(pairs & 0xFF) * 100 + int((pairs >> 16) & 0xFF), int(month), int(day));
}

inline uint64_t Word(const void* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The length of a written date: DD, MM and YYYY and two separators.
constexpr size_t kDateWritten = 10;

// The date at `out` in the order of `dateFormat` with `separator`, and its
// four-digit year: the eight digits moved as one word into their places.
[[gnu::always_inline]] inline void WriteDateWith(const char* yyyymmdd, uint8_t dateFormat, uint8_t separator,
                                                 uint8_t* out) {
  // The digits as a little-endian word: YYYY in its low bytes, DD in its
  // high ones.
  uint64_t d = Word(yyyymmdd);
  if constexpr (std::endian::native == std::endian::big) {
    d = 0;
    for (int i = 0; i < 8; ++i) d |= uint64_t{uint8_t(yyyymmdd[i])} << (8 * i);
  }
  const uint64_t sep = separator;
  const uint64_t year = d & 0xFFFFFFFFu, month = (d >> 32) & 0xFFFF, day = d >> 48;
  uint64_t first8;
  uint16_t last2;
  switch (dateFormat) {
    case 0:  // MM/DD/YYYY
      first8 = month | sep << 16 | day << 24 | sep << 40 | (year & 0xFFFF) << 48;
      last2 = uint16_t(year >> 16);
      break;
    case 1:  // YYYY.MM.DD
      first8 = year | sep << 32 | month << 40 | sep << 56;
      last2 = uint16_t(day);
      break;
    default:  // DD.MM.YYYY
      first8 = day | sep << 16 | month << 24 | sep << 40 | (year & 0xFFFF) << 48;
      last2 = uint16_t(year >> 16);
      break;
  }
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &first8, sizeof first8);
    std::memcpy(out + 8, &last2, sizeof last2);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(first8 >> (8 * i));
    out[8] = uint8_t(last2);
    out[9] = uint8_t(last2 >> 8);
  }
}

// The same in the country's order and separator.
[[gnu::always_inline]] inline void WriteDate(const char* yyyymmdd, uint8_t dateFormat, uint8_t* out) {
  WriteDateWith(yyyymmdd, dateFormat, DateSeparator(dateFormat), out);
}

// What a logical's first byte gives: its letter upper-cased, no value
// (blank, "?"), or no logical letter.
constexpr uint8_t kNoLogical = 0, kNotLogical = 1;
constexpr std::array<uint8_t, 256> LogicalLetters() {
  std::array<uint8_t, 256> k{};
  k.fill(kNotLogical);
  k[' '] = k['?'] = kNoLogical;
  for (char c : {'T', 'F', 'Y', 'N'}) k[uint8_t(c)] = k[uint8_t(c - 'A' + 'a')] = uint8_t(c);
  return k;
}
inline constexpr std::array<uint8_t, 256> kLogicalLetters = LogicalLetters();

// A value read whose text is ASCII alone.
inline constexpr ValueRead kAsciiValue{ValueFrom::kTable, MemoFault::kNone, false, true};

// A number is looked at in one step where the record holds 16 bytes from
// its field's first.
constexpr size_t kNumberLook = 16;

}  // namespace value_shapes

// True, with *text and *read, when the value of `plan` in `record` has one
// of the shapes (written at `room` where it is written); false leaves it to
// the value's reader. Always in line: called, it costs more than it does.
[[gnu::always_inline]] inline bool ShapedValueText(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat,
                                                   uint8_t* room, std::string_view* text, ValueRead* read) {
  using namespace value_shapes;
  if (plan.nullBit >= 0 || !plan.word.empty()) return false;
  const uint8_t* const stored = record + plan.offset;
  switch (plan.type) {
    case Decoding::kNumber: {
      if (plan.width > kNumberLook || plan.untilEnd < kNumberLook) return false;
      const NumberScan n = ScanNumber(stored, plan.width);
      if (!n.scanned || !(n.plain || n.start == n.end)) return false;
      *text = {reinterpret_cast<const char*>(stored + n.start), size_t(n.end - n.start)};
      *read = kAsciiValue;
      return true;
    }
    case Decoding::kDate: {
      if (plan.width != kDateTextLen) return false;
      const uint64_t w = Word(stored);
      constexpr uint64_t kZeros = 0x3030303030303030u;
      if (w == kZeros) {
        *text = {};
        *read = {};
        return true;
      }
      if (std::endian::native != std::endian::little || !AllDigits(w) || !IsCalendarDayWord(w)) return false;
      WriteDate(reinterpret_cast<const char*>(stored), dateFormat, room);
      *text = {reinterpret_cast<const char*>(room), kDateWritten};
      *read = kAsciiValue;
      return true;
    }
    case Decoding::kLogical: {
      const uint8_t letter = kLogicalLetters[stored[0]];
      if (letter == kNotLogical) return false;
      if (letter == kNoLogical) {
        *text = {};
        *read = {};
      } else {
        room[0] = letter;
        *text = {reinterpret_cast<const char*>(room), 1};
        *read = kAsciiValue;
      }
      return true;
    }
    default:
      return false;
  }
}
