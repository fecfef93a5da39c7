#pragma once
// The field types a table may hold, one row per type letter: how the stored
// text becomes the value in the record buffer, the size of that value's
// slot, the lengths the header check allows, the length the field list
// shows, whether --values writes its values, the word the field list shows,
// and the word DEFAULT.REC holds in place of a value. Every place that
// tells the types apart asks this table: a type whose values are read as
// those of a type here is its row and nothing more.
#include <array>
#include <cstdint>
#include <string_view>

// How a field's stored text becomes its value in the record buffer.
enum class Decoding : uint8_t {
  kNone,     // not a field type
  kText,     // a length byte, then the characters as stored
  kDate,     // a length byte, then the date text in the country's format
  kLogical,  // one byte: 1 for T, t, Y or y, else 0
  kMemo,     // the 32-bit block number
  kNumber,   // a 32-bit integer, or with decimals a 6-byte real
};

// D and M values are decoded in a work text of this many characters; a
// wider field of those types is refused at open. N values are decoded from
// their whole stored text.
constexpr int kWorkTextMax = 20;
constexpr int kDateTextLen = 8;  // a stored date, YYYYMMDD, and the date text it becomes

struct FieldTypeInfo {
  uint8_t letter;
  Decoding decoding;
  // The slot's size: slotBytes (slotBytesWithDecimals when the field has
  // decimals), plus the field length when slotAddsLength.
  uint8_t slotBytes;
  uint8_t slotBytesWithDecimals;
  bool slotAddsLength;
  // The stored lengths the header check accepts (maxLength 0: any).
  uint8_t minLength;
  uint8_t maxLength;
  uint8_t listedLength;        // the length FieldLen reports; 0: the stored one
  bool readByValues;           // --values writes what the value means
  std::string_view listWord;   // the field list's nine characters
  std::string_view valueWord;  // written for every value; empty: the value itself
};

inline constexpr FieldTypeInfo kFieldTypes[] = {
    // letter, decoding, slot bytes (with decimals), + length, lengths, listed, --values, list word, value word
    {'C', Decoding::kText, 1, 1, true, 0, 0, 0, false, "Character", ""},
    {'N', Decoding::kNumber, 4, 6, false, 0, 0, 0, true, "Numeric  ", "NUMERIC"},
    {'L', Decoding::kLogical, 1, 1, false, 0, 0, 0, true, "Logical  ", "LOGICAL"},
    {'M', Decoding::kMemo, 4, 4, false, 0, kWorkTextMax, 0, false, "Memo     ", "MEMO"},
    {'D', Decoding::kDate, 3, 3, true, kDateTextLen, kWorkTextMax, kDateTextLen, true, "Date     ", "DATE"},
};

namespace field_types_detail {
// Row index + 1 by letter, 0 for a byte that is no type letter.
constexpr std::array<uint8_t, 256> RowByLetter() {
  std::array<uint8_t, 256> rows{};
  for (size_t i = 0; i < std::size(kFieldTypes); ++i) rows[kFieldTypes[i].letter] = static_cast<uint8_t>(i + 1);
  return rows;
}
inline constexpr std::array<uint8_t, 256> kRowByLetter = RowByLetter();
}  // namespace field_types_detail

// The row of a type letter as stored (upper case); nullptr for any other byte.
constexpr const FieldTypeInfo* FieldTypeFor(uint8_t letter) {
  const uint8_t row = field_types_detail::kRowByLetter[letter];
  return row ? &kFieldTypes[row - 1] : nullptr;
}
