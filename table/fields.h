#pragma once
// The field queries of an open table and the values of its record buffer.
#include <cstdint>

#include "base/text.h"
#include "table/field_types.h"
#include "table/workarea.h"

uint8_t FieldCount(const WorkArea& wa);
Text Field(const WorkArea& wa, uint8_t n);
uint8_t FieldType(const WorkArea& wa, uint8_t n);
uint8_t FieldLen(const WorkArea& wa, uint8_t n);
uint8_t FieldDec(const WorkArea& wa, uint8_t n);
// The row of field n's type in the table of field types: the one its
// table's family gives the letter.
const FieldTypeInfo* FieldTypeRow(const WorkArea& wa, uint8_t n);
// The slot of field n (the length byte for C and D) in the record buffer,
// holding the current record's value: the field is decoded the first time it
// is asked for after a move, and the slot keeps that value until the next
// move (ask again after every move). n = 0: the start of the buffer, the
// deleted flag, with every slot decoded.
uint8_t* FieldAddress(WorkArea& wa, uint8_t n);
// The characters of character field n of the current record, FieldLen(n)
// bytes: the very bytes its slot holds after FieldAddress, read where they
// are stored, without decoding; valid until the next move. nullptr for a
// field of another type.
const uint8_t* CharacterField(const WorkArea& wa, uint8_t n);
// The bytes of field n of the current record as the table stores them,
// whatever its type: as many as the field's stored length (for a date the
// descriptor's, which may exceed the 8 FieldLen reports); nullptr when the
// table is not on a record (past the end, or empty). Valid until the next
// move.
const uint8_t* StoredField(const WorkArea& wa, uint8_t n);
// The current record as the table stores it, deletion mark first
// (header.recordLength bytes); nullptr when the table is not on a record.
// Valid until the next move.
const uint8_t* StoredRecord(const WorkArea& wa);
// True when the current record carries the deletion mark; false past the
// end and on an empty table. Decodes nothing.
bool RecordDeleted(const WorkArea& wa);
