#pragma once
// The text a conversion writes for one stored field value: a character
// value without its trailing blanks; with --values, what a number, date or
// logical means, or the text it stores when it means none; otherwise the
// type's word. The writer and the table check both ask here, so the check
// finds what the conversion would write.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/blank_scan.h"
#include "table/dbf_header.h"
#include "table/field_types.h"

// How one field is written, worked out once per run.
struct ValuePlan {
  Decoding type = Decoding::kNone;
  uint8_t width = 0;      // the stored length
  uint16_t offset = 0;    // its first byte in the record (the deletion mark is byte 0)
  std::string_view word;  // written instead of the value; empty: the value
};
// `values`: --values is given.
ValuePlan PlanValue(const FieldDescriptor& field, bool values);

enum class ValueFrom : uint8_t {
  kTable,   // the table's text: it takes the output code page
  kUnread,  // the stored text of a value --values cannot read (as kTable)
  kWord,    // the program's own word
};

// The longest text ValueText gives for `plan`, and the room it may write at.
size_t ValueRoom(const ValuePlan& plan);

// The text of `plan` for the record `record` as the table stores it, in
// *text: where the record (or the word) holds it already, or written at
// `room` (ValueRoom(plan) bytes):
// - C: the characters without trailing blanks;
// - D: a calendar date YYYYMMDD (blanks around it aside) in the order and
//   with the separator of `dateFormat`, four-digit years (03/04/1991,
//   04.03.1991); blank or 00000000 gives an empty text;
// - N: the number without the blanks around it; blank or "*" only (no
//   value, or an overflow) gives an empty text;
// - L: T, F, Y or N, upper-cased; blank or "?" gives an empty text;
// - any other stored text of D, N and L: as stored, blanks trimmed (kUnread).
// The writer and the table check both read every value here: characters
// and words, the most of every conversion, in line; the values --values
// reads through ReadValueText.
ValueFrom ReadValueText(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                        std::string_view* text);
inline ValueFrom ValueText(const ValuePlan& plan, const uint8_t* record, uint8_t dateFormat, uint8_t* room,
                           std::string_view* text) {
  if (!plan.word.empty() || plan.type == Decoding::kNone) {
    *text = plan.word;
    return ValueFrom::kWord;
  }
  if (plan.type == Decoding::kText) {
    const uint8_t* const stored = record + plan.offset;
    *text = {reinterpret_cast<const char*>(stored), TrimmedLength(stored, plan.width)};
    return ValueFrom::kTable;
  }
  return ReadValueText(plan, record, dateFormat, room, text);
}

// What a value of `type` that cannot be read is not: "a calendar date", ...
const char* UnreadValueWhat(Decoding type);
