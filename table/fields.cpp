// Field queries of an open table.
#include "table/fields.h"

#include "base/decimal_text.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "table/decode.h"
#include "table/field_types.h"

namespace {

[[noreturn]] void RaiseInvalidField(const char* operation, uint8_t n) {
  RaiseError(err::kInvalidParameter, "Invalid field number. [" + Text(operation) + "(" + DecimalText(n) + ")]");
}

// The descriptor of field n (1 to the field count); any other n is error 220.
const FieldDescriptor& Checked(const WorkArea& wa, uint8_t n, const char* operation) {
  if (n < 1 || size_t{n} > wa.header.fields.size()) RaiseInvalidField(operation, n);
  return wa.header.fields[n - 1];
}

}  // namespace

uint8_t FieldCount(const WorkArea& wa) {
  NoDatabaseInUse(wa, "FieldCount()");
  return static_cast<uint8_t>(wa.header.fields.size());
}

Text Field(const WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "Field()");
  return Checked(wa, n, "Field").name;
}

uint8_t FieldType(const WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "FieldType()");
  return Checked(wa, n, "FieldType").type;
}

// The length its type lists, where it has one (a D field reports 8, the
// length of its date text).
uint8_t FieldLen(const WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "FieldLen()");
  const FieldDescriptor& f = Checked(wa, n, "FieldLen");
  const FieldTypeInfo* type = f.row;
  return type && type->listedLength > 0 ? type->listedLength : f.length;
}

const FieldTypeInfo* FieldTypeRow(const WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "FieldTypeRow()");
  return Checked(wa, n, "FieldTypeRow").row;
}

uint8_t FieldDec(const WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "FieldDec()");
  return Checked(wa, n, "FieldDec").decimals;
}

uint8_t* FieldAddress(WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "FieldAddress()");
  if (size_t{n} > wa.header.fields.size()) RaiseInvalidField("FieldAddress", n);
  DecodeField(wa, n);
  return wa.recordBuffer + (n > 0 ? wa.header.fields[n - 1].slot : 0);
}

const uint8_t* CharacterField(const WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "CharacterField()");
  const FieldDescriptor& f = Checked(wa, n, "CharacterField");
  if (f.decoding != Decoding::kText) return nullptr;
  // A decoded C slot holds the stored bytes (or the blanks of ClearRecord);
  // until then the raw record holds them.
  return wa.decoded[n] ? wa.recordBuffer + f.slot + 1 : wa.record + f.offset;
}

const uint8_t* StoredField(const WorkArea& wa, uint8_t n) {
  NoDatabaseInUse(wa, "StoredField()");
  const FieldDescriptor& f = Checked(wa, n, "StoredField");
  if (wa.eof || wa.recNo < 1) return nullptr;
  return wa.record + f.offset;
}

const uint8_t* StoredRecord(const WorkArea& wa) {
  NoDatabaseInUse(wa, "StoredRecord()");
  if (wa.eof || wa.recNo < 1 || wa.rawRecord.empty()) return nullptr;
  return wa.record;
}

bool RecordDeleted(const WorkArea& wa) {
  NoDatabaseInUse(wa, "RecordDeleted()");
  if (wa.eof || wa.recNo < 1 || wa.rawRecord.empty()) return false;
  return wa.record[0] == kDeletedMark;
}
