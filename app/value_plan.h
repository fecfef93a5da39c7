#pragma once
// How one field's value is written, worked out once per run, and what
// reading it gave: the records the value readers, the writers and the
// table check share (app/value_text.h reads the values).
#include <cstdint>
#include <string_view>

#include "table/field_types.h"
#include "table/memo_file.h"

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
