// The value texts of a conversion, from the stored bytes of a field.
#include "app/value_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/blank_scan.h"
#include "table/binary_values.h"
#include "table/decode.h"
#include "table/workarea.h"

namespace {

using namespace value_shapes;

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

bool IsCalendarDay(const char* s) {
  return value_shapes::IsCalendarDay(Digit(s[0]) * 1000 + Digit(s[1]) * 100 + Digit(s[2]) * 10 + Digit(s[3]),
                                     Digit(s[4]) * 10 + Digit(s[5]), Digit(s[6]) * 10 + Digit(s[7]));
}

// A YYYYMMDD of the calendar.
bool IsCalendarDate(std::string_view s) {
  return s.size() == size_t(kDateTextLen) && AllDigits(Word(s.data())) && IsCalendarDay(s.data());
}

ValueRead AsStored(std::string_view stored, std::string_view* text) {
  *text = stored;
  return {ValueFrom::kUnread};
}

// A value formatted at `room`: `n` bytes there, none when it is no value.
ValueRead Written(const uint8_t* room, size_t n, std::string_view* text) {
  if (n == 0) return {ValueFrom::kLost};
  *text = {reinterpret_cast<const char*>(room), n};
  return kAsciiValue;
}

char* Chars(uint8_t* room) { return reinterpret_cast<char*>(room); }

// The length of a written date and time: the date, a blank, HH:MM:SS.
constexpr size_t kTimeLength = 8;
constexpr size_t kDateTimeWritten = kDateWritten + 1 + kTimeLength;

// T and @: the date as a D field's is written, a blank, the time of day.
ValueRead DateTimeText(const uint8_t* stored, uint8_t dateFormat, uint8_t* room, std::string_view* text) {
  CalendarDateTime dt;
  switch (DecodeDateTime(stored, &dt)) {
    case DateTimeStatus::kEmpty: return {};
    case DateTimeStatus::kUnreadable: return {ValueFrom::kLost};
    case DateTimeStatus::kValue: break;
  }
  uint8_t digits[kDateTextLen];
  DateDigits(dt, digits);
  WriteDate(reinterpret_cast<const char*>(digits), dateFormat, room);
  room[kDateWritten] = ' ';
  TimeText(dt, Chars(room + kDateWritten + 1));
  *text = {Chars(room), kDateTimeWritten};
  return kAsciiValue;
}

// V: as many characters as its length bit says, trailing blanks cut.
ValueRead VarcharText(const ValuePlan& plan, const uint8_t* record, std::string_view* text) {
  const uint8_t* stored = record + plan.offset;
  const bool shorter = NullFlagSet(record + plan.nullFlagsAt, plan.nullFlagsLength, plan.lengthBit);
  uint8_t length = 0;
  if (!VarLength(stored, plan.width, shorter, &length)) return AsStored(Trimmed(stored, plan.width), text);
  *text = {reinterpret_cast<const char*>(stored), TrimmedLength(stored, length)};
  return {};
}

// The memo's text stays in the memo file's buffer.
ValueRead MemoValue(const ValuePlan& plan, const uint8_t* stored, std::string_view* text) {
  if (!plan.memo) return {ValueFrom::kLost, MemoFault::kMissingFile};
  const MemoText t = plan.memo->ReadField(stored, plan.width, plan.binaryBlock, plan.memoLines);
  if (t.fault != MemoFault::kNone) return {ValueFrom::kLost, t.fault};
  *text = t.text;
  return {ValueFrom::kTable, MemoFault::kNone, t.cut};
}

// ---- The readers, one for each kind of value ---------------------------------

ValueRead ReadWord(const ValuePlan& plan, const uint8_t*, uint8_t, uint8_t*, std::string_view* text) {
  *text = plan.word;
  return {ValueFrom::kWord};
}

ValueRead ReadCharacters(const ValuePlan& plan, const uint8_t* record, uint8_t, uint8_t*, std::string_view* text) {
  const uint8_t* const stored = record + plan.offset;
  *text = {reinterpret_cast<const char*>(stored), TrimmedLength(stored, plan.width)};
  return {};
}

// Each of these three first asks whether the value has one of the shapes
// most have (ShapedValueText, app/value_text.h).
ValueRead ReadNumber(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                     std::string_view* text) {
  ValueRead read;
  if (ShapedValueText(plan, record, dateFormat, room, text, &read)) return read;
  const std::string_view trimmed = Trimmed(record + plan.offset, plan.width);
  *text = {};
  if (trimmed.empty() || (trimmed[0] == char(kNoValue) && AllAre(trimmed, char(kNoValue)))) return {};
  *text = trimmed;
  return IsNumber(trimmed) ? kAsciiValue : ValueRead{ValueFrom::kUnread};
}

ValueRead ReadDate(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                   std::string_view* text) {
  ValueRead read;
  if (ShapedValueText(plan, record, dateFormat, room, text, &read)) return read;
  const std::string_view trimmed = Trimmed(record + plan.offset, plan.width);
  *text = {};
  if (trimmed.empty() || (trimmed[0] == '0' && AllAre(trimmed, '0'))) return {};
  if (!IsCalendarDate(trimmed)) return AsStored(trimmed, text);
  WriteDate(trimmed.data(), dateFormat, room);
  *text = {Chars(room), kDateWritten};
  return kAsciiValue;
}

// Not a letter: as stored.
ValueRead ReadLogical(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                      std::string_view* text) {
  ValueRead read;
  if (ShapedValueText(plan, record, dateFormat, room, text, &read)) return read;
  return AsStored(Trimmed(record + plan.offset, plan.width), text);
}

ValueRead ReadInteger(const ValuePlan& plan, const uint8_t* record, uint8_t, uint8_t* room, std::string_view* text) {
  return Written(room, FormatInteger32(record + plan.offset, Chars(room)), text);
}

ValueRead ReadDouble(const ValuePlan& plan, const uint8_t* record, uint8_t, uint8_t* room, std::string_view* text) {
  return Written(room, FormatDouble(record + plan.offset, Chars(room)), text);
}

ValueRead ReadCurrency(const ValuePlan& plan, const uint8_t* record, uint8_t, uint8_t* room, std::string_view* text) {
  return Written(room, FormatCurrency(record + plan.offset, Chars(room)), text);
}

ValueRead ReadDateTime(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                       std::string_view* text) {
  return DateTimeText(record + plan.offset, dateFormat, room, text);
}

ValueRead ReadVarchar(const ValuePlan& plan, const uint8_t* record, uint8_t, uint8_t*, std::string_view* text) {
  return VarcharText(plan, record, text);
}

ValueRead ReadMemo(const ValuePlan& plan, const uint8_t* record, uint8_t, uint8_t*, std::string_view* text) {
  return MemoValue(plan, record + plan.offset, text);
}

// A type that holds no value of its own (the null flags): an empty text.
ValueRead ReadNothing(const ValuePlan&, const uint8_t*, uint8_t, uint8_t*, std::string_view* text) {
  *text = {};
  return {};
}

ValueReader ReaderOf(Decoding type) {
  switch (type) {
    case Decoding::kText: return ReadCharacters;
    case Decoding::kNumber: return ReadNumber;
    case Decoding::kDate: return ReadDate;
    case Decoding::kLogical: return ReadLogical;
    case Decoding::kInteger: return ReadInteger;
    case Decoding::kDouble: return ReadDouble;
    case Decoding::kCurrency: return ReadCurrency;
    case Decoding::kDateTime: return ReadDateTime;
    case Decoding::kVarchar: return ReadVarchar;
    case Decoding::kMemo: return ReadMemo;
    default: return ReadNothing;
  }
}

// A field with a null flag: an empty text when the flag is set, else its
// kind's reader.
ValueRead ReadNullable(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                       std::string_view* text) {
  if (NullFlagSet(record + plan.nullFlagsAt, plan.nullFlagsLength, plan.nullBit)) {
    *text = {};
    return {};
  }
  return ReaderOf(plan.type)(plan, record, dateFormat, room, text);
}

}  // namespace

ValuePlan PlanValue(WorkArea& table, size_t field, bool values) {
  const DbfHeader& header = table.header;
  const FieldDescriptor& f = header.fields[field];
  ValuePlan p;
  p.type = f.decoding;
  p.width = f.length;
  p.offset = f.offset;
  p.nullBit = f.nullBit;
  p.lengthBit = f.lengthBit;
  p.nullFlagsAt = header.nullFlagsAt;
  p.nullFlagsLength = header.nullFlagsLength;
  const FieldTypeInfo* t = f.row;
  if (p.type == Decoding::kMemo) {
    p.memo = &table.memo;
    p.binaryBlock = t->binary;
  }
  p.untilEnd = uint16_t(header.recordLength - f.offset);
  p.read = p.nullBit >= 0 ? ReadNullable : ReaderOf(p.type);
  if (!t || p.type == Decoding::kNone) p.read = ReadWord;  // not a field type: an empty word
  if (!t || t->valueWord.empty() || (values && t->readByValues)) return p;
  p.word = t->valueWord;
  p.read = ReadWord;
  return p;
}

ValuePlan CsvValuePlan(WorkArea& table, size_t field) {
  ValuePlan plan = PlanValue(table, field, true);
  plan.memoLines = MemoLines::kKept;
  return plan;
}

size_t ValueRoom(const ValuePlan& plan) {
  if (!plan.word.empty() || plan.type == Decoding::kNone) return plan.word.size();
  switch (plan.type) {
    case Decoding::kDate: return std::max(size_t{plan.width}, kDateWritten);
    case Decoding::kInteger: return kInt32TextMax;
    case Decoding::kDouble: return kDoubleTextMax;
    case Decoding::kCurrency: return kCurrencyTextMax;
    case Decoding::kDateTime: return kDateTimeWritten;
    case Decoding::kMemo: return 0;
    // The characters, or a value written as stored: at most the field.
    default: return plan.width;
  }
}

bool HoldsLongText(const ValuePlan& plan) { return plan.word.empty() && plan.type == Decoding::kMemo; }

const char* UnreadValueWhat(Decoding type) {
  switch (type) {
    case Decoding::kNumber: return "not a number";
    case Decoding::kDate: return "not a calendar date";
    case Decoding::kLogical: return "not a logical letter";
    case Decoding::kDouble: return "not a number";
    case Decoding::kDateTime: return "not a date and time";
    case Decoding::kVarchar: return "not a varchar length";
    default: return "not a value";
  }
}
