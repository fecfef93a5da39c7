// The value texts of a conversion, from the stored bytes of a field.
#include "app/value_text.h"

#include <algorithm>

#include "base/blank_scan.h"
#include "table/binary_values.h"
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
bool IsNumber(std::string_view s) {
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

int Number(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A YYYYMMDD of the calendar: years 1 to 9999, months 1 to 12, the days
// the month has (29 February in leap years only).
bool IsCalendarDate(std::string_view s) {
  if (s.size() != size_t(kDateTextLen)) return false;
  for (char c : s)
    if (!IsDigit(uint8_t(c))) return false;
  const int year = Number(s.substr(0, 4)), month = Number(s.substr(4, 2)), day = Number(s.substr(6, 2));
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

// The date in the country's order and separator, with its four-digit year.
void WriteDate(std::string_view yyyymmdd, uint8_t dateFormat, std::string* out) {
  const std::string_view year = yyyymmdd.substr(0, 4), month = yyyymmdd.substr(4, 2), day = yyyymmdd.substr(6, 2);
  const char sep = char(DateSeparator(dateFormat));
  std::string_view parts[3];
  switch (dateFormat) {
    case 0: parts[0] = month; parts[1] = day; parts[2] = year; break;
    case 1: parts[0] = year; parts[1] = month; parts[2] = day; break;
    default: parts[0] = day; parts[1] = month; parts[2] = year; break;
  }
  out->append(parts[0]).append(1, sep).append(parts[1]).append(1, sep).append(parts[2]);
}

bool IsLogicalLetter(uint8_t c) {
  switch (c) {
    case 'T': case 't': case 'F': case 'f': case 'Y': case 'y': case 'N': case 'n': return true;
    default: return false;
  }
}

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

ValueRead AsStored(std::string_view text, std::string* out) {
  out->assign(text);
  return {ValueFrom::kUnread};
}

ValueRead Written(const char* text, size_t n, std::string* out) {
  if (n == 0) return {ValueFrom::kLost};
  out->assign(text, n);
  return {};
}

// T and @: the date as a D field's is written, a blank, the time of day.
ValueRead DateTimeText(const uint8_t* stored, uint8_t dateFormat, std::string* out) {
  CalendarDateTime dt;
  switch (DecodeDateTime(stored, &dt)) {
    case DateTimeStatus::kEmpty: return {};
    case DateTimeStatus::kUnreadable: return {ValueFrom::kLost};
    case DateTimeStatus::kValue: break;
  }
  uint8_t digits[kDateTextLen];
  DateDigits(dt, digits);
  WriteDate({reinterpret_cast<const char*>(digits), sizeof digits}, dateFormat, out);
  char time[8];
  TimeText(dt, time);
  out->append(1, ' ').append(time, sizeof time);
  return {};
}

// V: as many characters as its length bit says, trailing blanks cut.
ValueRead VarcharText(const ValuePlan& plan, const uint8_t* record, std::string* out) {
  const uint8_t* stored = record + plan.offset;
  const bool shorter = NullFlagSet(record + plan.nullFlagsAt, plan.nullFlagsLength, plan.lengthBit);
  uint8_t length = 0;
  if (!VarLength(stored, plan.width, shorter, &length)) return AsStored(Trimmed(stored, plan.width), out);
  out->assign(reinterpret_cast<const char*>(stored), TrimmedLength(stored, length));
  return {};
}

ValueRead MemoValue(const ValuePlan& plan, const uint8_t* stored, std::string* out) {
  if (!plan.memo) return {ValueFrom::kLost, MemoFault::kMissingFile};
  const MemoText t = plan.memo->ReadField(stored, plan.width, plan.binaryBlock, plan.memoLines);
  if (t.fault != MemoFault::kNone) return {ValueFrom::kLost, t.fault};
  out->assign(t.text);
  return {ValueFrom::kTable, MemoFault::kNone, t.cut};
}

// The values stored as text: N and F, D, L.
ValueRead StoredText(const ValuePlan& plan, const uint8_t* stored, uint8_t dateFormat, std::string* out) {
  const std::string_view text = Trimmed(stored, plan.width);
  if (text.empty()) return {};
  switch (plan.type) {
    case Decoding::kNumber:
      if (AllAre(text, char(kNoValue))) return {};
      if (!IsNumber(text)) return AsStored(text, out);
      out->assign(text);
      return {};
    case Decoding::kDate:
      if (AllAre(text, '0')) return {};
      if (!IsCalendarDate(text)) return AsStored(text, out);
      WriteDate(text, dateFormat, out);
      return {};
    case Decoding::kLogical: {
      const uint8_t c = stored[0];
      if (c == ' ' || c == '?') return {};
      if (!IsLogicalLetter(c)) return AsStored(text, out);
      out->push_back(char(Upper(c)));
      return {};
    }
    default:
      return {};
  }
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
  if (!t || t->valueWord.empty() || (values && t->readByValues)) return p;
  p.word = t->valueWord;
  return p;
}

ValueRead ValueText(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, std::string* out) {
  out->clear();
  const uint8_t* const stored = record + plan.offset;
  if (!plan.word.empty() || plan.type == Decoding::kNone) {
    out->assign(plan.word);
    return {ValueFrom::kWord};
  }
  if (plan.nullBit >= 0 && NullFlagSet(record + plan.nullFlagsAt, plan.nullFlagsLength, plan.nullBit)) return {};
  char text[std::max({kInt32TextMax, kDoubleTextMax, kCurrencyTextMax})];
  switch (plan.type) {
    case Decoding::kText:
      out->assign(reinterpret_cast<const char*>(stored), TrimmedLength(stored, plan.width));
      return {};
    case Decoding::kInteger: return Written(text, FormatInteger32(stored, text), out);
    case Decoding::kDouble: return Written(text, FormatDouble(stored, text), out);
    case Decoding::kCurrency: return Written(text, FormatCurrency(stored, text), out);
    case Decoding::kDateTime: return DateTimeText(stored, dateFormat, out);
    case Decoding::kVarchar: return VarcharText(plan, record, out);
    case Decoding::kMemo: return MemoValue(plan, stored, out);
    default: return StoredText(plan, stored, dateFormat, out);
  }
}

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
