#pragma once
// The field types a table may hold, one row per type letter and family: how
// the stored bytes become the value in the record buffer, the size of that
// value's slot, the lengths the header check allows, the length the field
// list shows, whether --values writes its values, the word the field list
// shows, and the word DEFAULT.REC holds in place of a value. Every place
// that tells the types apart asks this table (an open field keeps its row):
// a type whose values are read as those of a type here is its row and
// nothing more.
//
// Which rows a table's fields are looked up in depends on its family: the
// first five types for every table, and when the later families are read
// (table/workarea.h, TableOpening) the dBASE IV and FoxPro types for the
// tables of the dBASE layouts, and the Visual FoxPro types for those.
#include <array>
#include <cstdint>
#include <string_view>

// How a field's stored bytes become its value in the record buffer.
enum class Decoding : uint8_t {
  kNone,      // not a field type
  kText,      // a length byte, then the characters as stored
  kDate,      // a length byte, then the date text in the country's format
  kLogical,   // one byte: 1 for T, t, Y or y, else 0
  kMemo,      // the 32-bit block number
  kNumber,    // a 32-bit integer, or with decimals a 6-byte real
  // The later families' types; their slots hold the stored bytes.
  kInteger,   // 32-bit little-endian signed integer
  kDouble,    // 64-bit little-endian IEEE 754 double
  kCurrency,  // 64-bit little-endian integer, the value times 10,000
  kDateTime,  // Julian day and milliseconds, 32-bit little-endian each
  kVarchar,   // characters, as many as the null flags say
  kOpaque,    // no text (pictures, objects, binary data): only its word is written
  kNullFlags, // Visual FoxPro's _NullFlags: never a field of the table's list
};

// The sets of rows a table's fields are looked up in.
enum class TypeSet : uint8_t {
  kFirstFive,     // C, D, L, M, N: every table
  kDbase,         // and dBASE IV's and FoxPro 2's F, B, G, P (dBASE layouts, later families read)
  kVisualFoxPro,  // the Visual FoxPro types (its tables, later families read)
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
  bool binary;                 // stored as binary bytes, not text (a memo's block number too)
  std::string_view listWord;   // the field list's nine characters
  std::string_view valueWord;  // written for every value; empty: the value itself
  uint8_t sets;                // the TypeSets it belongs to (bits of TypeSetBit)
};

constexpr uint8_t TypeSetBit(TypeSet s) { return uint8_t(1u << static_cast<unsigned>(s)); }
// The sets a row is in.
inline constexpr uint8_t kInEverySet =
    TypeSetBit(TypeSet::kFirstFive) | TypeSetBit(TypeSet::kDbase) | TypeSetBit(TypeSet::kVisualFoxPro);
inline constexpr uint8_t kInDbaseLayouts = TypeSetBit(TypeSet::kFirstFive) | TypeSetBit(TypeSet::kDbase);
inline constexpr uint8_t kInLaterFamilies = TypeSetBit(TypeSet::kDbase) | TypeSetBit(TypeSet::kVisualFoxPro);
inline constexpr uint8_t kInDbaseIv = TypeSetBit(TypeSet::kDbase);
inline constexpr uint8_t kInVisualFoxPro = TypeSetBit(TypeSet::kVisualFoxPro);

// Memo-like fields of the dBASE layouts hold their block number as ten
// digits; Visual FoxPro's as four binary bytes.
constexpr uint8_t kBinaryBlockLength = 4;
constexpr uint8_t kBinaryNumberLength = 4;  // I, +
constexpr uint8_t kBinaryWideLength = 8;    // B, O, Y, T, @

inline constexpr FieldTypeInfo kFieldTypes[] = {
    // letter, decoding, slot bytes (with decimals), + length, lengths, listed, --values, binary,
    // list word, value word, sets
    {'C', Decoding::kText, 1, 1, true, 0, 0, 0, false, false, "Character", "", kInEverySet},
    {'N', Decoding::kNumber, 4, 6, false, 0, 0, 0, true, false, "Numeric  ", "NUMERIC", kInEverySet},
    {'L', Decoding::kLogical, 1, 1, false, 0, 0, 0, true, false, "Logical  ", "LOGICAL", kInEverySet},
    {'M', Decoding::kMemo, 4, 4, false, 0, kWorkTextMax, 0, true, false, "Memo     ", "MEMO", kInDbaseLayouts},
    {'D', Decoding::kDate, 3, 3, true, kDateTextLen, kWorkTextMax, kDateTextLen, true, false, "Date     ", "DATE",
     kInEverySet},
    // dBASE IV, FoxPro 2 and Visual FoxPro: F is stored as N is.
    {'F', Decoding::kNumber, 4, 6, false, 0, 0, 0, true, false, "Float    ", "FLOAT", kInLaterFamilies},
    // dBASE IV and FoxPro 2: memos that hold no text, their block numbers as digits.
    {'B', Decoding::kOpaque, 0, 0, true, 0, 0, 0, false, false, "Binary   ", "BINARY", kInDbaseIv},
    {'G', Decoding::kOpaque, 0, 0, true, 0, 0, 0, false, false, "General  ", "GENERAL", kInDbaseIv},
    {'P', Decoding::kOpaque, 0, 0, true, 0, 0, 0, false, false, "Picture  ", "PICTURE", kInDbaseIv},
    // Visual FoxPro.
    {'M', Decoding::kMemo, 4, 4, false, kBinaryBlockLength, kBinaryBlockLength, 0, true, true, "Memo     ", "MEMO",
     kInVisualFoxPro},
    {'G', Decoding::kOpaque, 0, 0, true, 0, 0, 0, false, true, "General  ", "GENERAL", kInVisualFoxPro},
    {'P', Decoding::kOpaque, 0, 0, true, 0, 0, 0, false, true, "Picture  ", "PICTURE", kInVisualFoxPro},
    {'W', Decoding::kOpaque, 0, 0, true, 0, 0, 0, false, true, "Blob     ", "BLOB", kInVisualFoxPro},
    {'Q', Decoding::kOpaque, 0, 0, true, 0, 0, 0, false, true, "Varbinary", "VARBINARY", kInVisualFoxPro},
    {'I', Decoding::kInteger, 0, 0, true, kBinaryNumberLength, kBinaryNumberLength, 0, true, true, "Integer  ",
     "INTEGER", kInVisualFoxPro},
    {'+', Decoding::kInteger, 0, 0, true, kBinaryNumberLength, kBinaryNumberLength, 0, true, true, "Autoinc  ",
     "AUTOINC", kInVisualFoxPro},
    {'B', Decoding::kDouble, 0, 0, true, kBinaryWideLength, kBinaryWideLength, 0, true, true, "Double   ", "DOUBLE",
     kInVisualFoxPro},
    {'O', Decoding::kDouble, 0, 0, true, kBinaryWideLength, kBinaryWideLength, 0, true, true, "Double   ", "DOUBLE",
     kInVisualFoxPro},
    {'Y', Decoding::kCurrency, 0, 0, true, kBinaryWideLength, kBinaryWideLength, 0, true, true, "Currency ",
     "CURRENCY", kInVisualFoxPro},
    {'T', Decoding::kDateTime, 0, 0, true, kBinaryWideLength, kBinaryWideLength, 0, true, true, "DateTime ",
     "DATETIME", kInVisualFoxPro},
    {'@', Decoding::kDateTime, 0, 0, true, kBinaryWideLength, kBinaryWideLength, 0, true, true, "Timestamp",
     "TIMESTAMP", kInVisualFoxPro},
    {'V', Decoding::kVarchar, 0, 0, true, 1, 0, 0, true, false, "Varchar  ", "VARCHAR", kInVisualFoxPro},
    // The system field of the null flags: never listed, never written.
    {'0', Decoding::kNullFlags, 0, 0, true, 0, 0, 0, false, true, "NullFlags", "", kInVisualFoxPro},
};

namespace field_types_detail {
// Row index + 1 by letter within one set, 0 for a byte that is no type
// letter there.
constexpr std::array<uint8_t, 256> RowsOf(TypeSet set) {
  std::array<uint8_t, 256> rows{};
  for (size_t i = 0; i < std::size(kFieldTypes); ++i)
    if (kFieldTypes[i].sets & TypeSetBit(set)) rows[kFieldTypes[i].letter] = static_cast<uint8_t>(i + 1);
  return rows;
}
inline constexpr std::array<std::array<uint8_t, 256>, 3> kRowByLetter = {
    RowsOf(TypeSet::kFirstFive), RowsOf(TypeSet::kDbase), RowsOf(TypeSet::kVisualFoxPro)};
}  // namespace field_types_detail

// The row of a type letter as stored (upper case) in a set; nullptr for any
// other byte.
constexpr const FieldTypeInfo* FieldTypeFor(uint8_t letter, TypeSet set = TypeSet::kFirstFive) {
  const uint8_t row = field_types_detail::kRowByLetter[static_cast<size_t>(set)][letter];
  return row ? &kFieldTypes[row - 1] : nullptr;
}
