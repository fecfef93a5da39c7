#pragma once
// The text a conversion writes for one stored field value: a character
// value without its trailing blanks; with --values, what a number, date,
// logical, the later families' binary values and a memo mean, or the text
// it stores when it means none; otherwise the type's word. The writer and
// the table check both ask here, so the check finds what the conversion
// would write.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/blank_scan.h"
#include "table/dbf_header.h"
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
