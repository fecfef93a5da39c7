// Field queries of the current work area.
#include "table/fields.h"

#include "base/decimal_text.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "table/decode.h"
#include "table/field_types.h"
#include "table/workarea.h"

namespace {

// The descriptor of field n (1 to the field count); any other n is error 220.
const FieldDescriptor* Checked(uint8_t n, const char* operation) {
  WorkArea& wa = *CurrentWorkArea();
  if (n < 1 || n > wa.fieldCount) {
    RaiseError(err::kInvalidParameter, "Invalid field number. [" + Text(operation) + "(" + DecimalText(n) + ")]");
  }
  return &wa.fields[n - 1];
}

}  // namespace

uint8_t FieldCount() {
  if (NoDatabaseInUse("FieldCount()")) return 0;
  return CurrentWorkArea()->fieldCount;
}

Text Field(uint8_t n) {
  if (NoDatabaseInUse("Field()")) return Text();
  const FieldDescriptor* f = Checked(n, "Field");
  return f ? f->name : Text();
}

uint8_t FieldType(uint8_t n) {
  if (NoDatabaseInUse("FieldType()")) return 0;
  const FieldDescriptor* f = Checked(n, "FieldType");
  return f ? f->type : 0;
}

// A D field reports 8, the length of its date text.
uint8_t FieldLen(uint8_t n) {
  if (NoDatabaseInUse("FieldLen()")) return 0;
  const FieldDescriptor* f = Checked(n, "FieldLen");
  if (!f) return 0;
  return f->decoding == Decoding::kDate ? static_cast<uint8_t>(kDateTextLen) : f->length;
}

uint8_t FieldDec(uint8_t n) {
  if (NoDatabaseInUse("FieldDec()")) return 0;
  const FieldDescriptor* f = Checked(n, "FieldDec");
  return f ? f->decimals : 0;
}

uint8_t* FieldAddress(uint8_t n) {
  if (NoDatabaseInUse("FieldAddress()")) return nullptr;
  WorkArea& wa = *CurrentWorkArea();
  if (n > wa.fieldCount) {
    RaiseError(err::kInvalidParameter, "Invalid field number. [FieldAddress(" + DecimalText(n) + ")]");
  }
  DecodeField(wa, n);
  return wa.recordBuffer + (n > 0 ? wa.fields[n - 1].slot : 0);
}

const uint8_t* CharacterField(uint8_t n) {
  if (NoDatabaseInUse("CharacterField()")) return nullptr;
  WorkArea& wa = *CurrentWorkArea();
  if (n < 1 || n > wa.fieldCount) {
    RaiseError(err::kInvalidParameter, "Invalid field number. [CharacterField(" + DecimalText(n) + ")]");
  }
  const FieldDescriptor& f = wa.fields[n - 1];
  if (f.decoding != Decoding::kText) return nullptr;
  // A decoded C slot holds the stored bytes (or the blanks of ClearRecord);
  // until then the raw record holds them.
  return wa.decoded[n] ? wa.recordBuffer + f.slot + 1 : wa.rawRecord + f.offset;
}

const uint8_t* StoredField(uint8_t n) {
  if (NoDatabaseInUse("StoredField()")) return nullptr;
  WorkArea& wa = *CurrentWorkArea();
  if (n < 1 || n > wa.fieldCount) {
    RaiseError(err::kInvalidParameter, "Invalid field number. [StoredField(" + DecimalText(n) + ")]");
  }
  if (wa.eof || wa.recNo < 1) return nullptr;
  return wa.rawRecord + wa.fields[n - 1].offset;
}

bool RecordDeleted() {
  if (NoDatabaseInUse("RecordDeleted()")) return false;
  const WorkArea& wa = *CurrentWorkArea();
  if (wa.eof || wa.recNo < 1 || !wa.rawRecord) return false;
  return wa.rawRecord[0] == kDeletedMark;
}
