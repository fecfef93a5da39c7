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

#include "table/dbf_header.h"
#include "table/field_types.h"
#include "table/memo_file.h"
#include "table/workarea.h"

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
};
// Field `field` (0-based) of `table`; `values`: --values is given.
ValuePlan PlanValue(WorkArea& table, size_t field, bool values);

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
};

// The text of `plan` for the record `record` as the table stores it, into
// *out:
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
ValueRead ValueText(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, std::string* out);

// What a value of `type` that cannot be read is not: "a calendar date", ...
const char* UnreadValueWhat(Decoding type);
