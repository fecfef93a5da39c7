// The records of a conversion without options, put together by a recipe
// worked out once per run.
#include "app/plain_records.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/chosen_fields.h"
#include "app/record_recipe.h"
#include "base/blank_scan.h"
#include "base/short_copy.h"
#include "table/field_types.h"
#include "table/fields.h"
#include "table/navigation.h"

namespace {

// A character field's value as the record holds it, and the constant text
// written after it up to the next character field.
struct ValuePiece {
  uint16_t offset = 0;  // within the record
  uint8_t width = 0;
  // Whole steps over the value stay inside the record, and it is no wider
  // than a trim in steps takes.
  bool inSteps = false;
  uint32_t textAt = 0;
  uint32_t textLength = 0;
};

// A record's lines: the constant text before the first character field,
// then each character field's value without its trailing blanks and the
// constant text after it.
struct Recipe : RecordRecipe<ValuePiece> {
  size_t recordMax = 0;  // the longest record, and a step of room
};

// The bytes one chosen field writes: a character field's offset and width,
// or the word of the other types (nothing for a type without one).
struct ChosenField {
  bool character = false;
  uint16_t offset = 0;
  uint8_t width = 0;
  std::string_view word;
};

ChosenField Choose(const WorkArea& table, uint8_t field) {
  ChosenField c;
  const FieldTypeInfo* t = FieldTypeRow(table, field);
  if (!t) return c;
  if (t->decoding == Decoding::kText) {
    c.character = true;
    c.offset = table.header.fields[field - 1].offset;
    c.width = FieldLen(table, field);
  } else {
    c.word = t->valueWord;
  }
  return c;
}

Recipe Plan(const WorkArea& table, std::span<const int32_t> fields) {
  Recipe r;
  size_t longest = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const ChosenField c = Choose(table, FieldNo(fields[i]));
    if (c.character) {
      const bool inSteps = c.width >= 1 && c.width <= kStepsTrimMax &&
                           size_t{c.offset} + CopyStepsBytes(c.width) <= table.header.recordLength;
      r.AddValue({c.offset, c.width, inSteps});
      longest += c.width;
    } else {
      r.AddText(c.word);
    }
    r.EndLine(i, fields.size());
  }
  r.Finish();
  r.recordMax = longest + r.text.size();
  return r;
}

// The record's lines into dst, which has room for recipe.recordMax; how
// many bytes they are.
size_t PutRecord(const Recipe& r, const uint8_t* record, uint8_t* dst) {
  const char* const text = r.text.data();
  uint8_t* out = dst;
  CopyTextSteps(out, text, r.leadLength);
  out += r.leadLength;
  for (const ValuePiece& v : r.values) {
    // The whole value is copied, and only its characters up to the trailing
    // blanks are kept: where the record has room for whole steps over it,
    // the copy and the blank scan take the same steps for every record.
    const uint8_t* const chars = record + v.offset;
    if (v.inSteps) {
      out += CopyTrimmedInSteps(out, chars, v.width);
    } else {
      ShortCopy(out, chars, v.width);
      out += TrimmedLength(chars, v.width);
    }
    CopyTextSteps(out, text + v.textAt, v.textLength);
    out += v.textLength;
  }
  return static_cast<size_t>(out - dst);
}

// The same lines written piece by piece, for a record the buffer has no room
// for just now.
int WritePieces(const Recipe& r, const uint8_t* record, plat::TextFile* out) {
  const char* const text = r.text.data();
  if (int rc = plat::TextWrite(out, {text, r.leadLength})) return rc;
  for (const ValuePiece& v : r.values) {
    const uint8_t* const chars = record + v.offset;
    if (int rc = plat::TextWrite(out, {reinterpret_cast<const char*>(chars), TrimmedLength(chars, v.width)}))
      return rc;
    if (int rc = plat::TextWrite(out, {text + v.textAt, v.textLength})) return rc;
  }
  return 0;
}

}  // namespace

int WritePlainRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields) {
  const Recipe recipe = Plan(table, fields);
  while (!dEOF(table)) {
    // A character value is taken where the record holds it, and nothing is
    // decoded: the other types write their words.
    const uint8_t* const record = StoredRecord(table);
    if (uint8_t* direct = plat::TextReserve(out, recipe.recordMax)) {
      plat::TextCommit(out, PutRecord(recipe, record, direct));
    } else if (int rc = WritePieces(recipe, record, out)) {
      return rc;
    }
    // The record read polls for Ctrl+Break and signals, so a long table
    // still answers them.
    SkipOn(table);
  }
  return 0;
}
