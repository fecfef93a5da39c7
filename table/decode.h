#pragma once
// Turning stored field texts into record-buffer values.
#include <cstddef>
#include <cstdint>

#include "table/dbf_header.h"
#include "table/field_types.h"
#include "table/workarea.h"

// Leading blanks skipped, then an optional sign and decimal digits, or "$"
// and hexadecimal digits, to the end of the text. False (value 0) for
// anything else: a blank text, a trailing blank, a stray character, a value
// beyond 32 bits.
bool ParseDbfInteger(const uint8_t* s, size_t n, int32_t* out);
// Leading blanks skipped, then an optional sign, digits, an optional point
// with digits and an optional exponent (E or e, optional sign, digits), to
// the end of the text. False (value 0) for anything else.
bool ParseDbfReal(const uint8_t* s, size_t n, double* out);
// The 8-character date text for a stored YYYYMMDD under a DateFormat value.
void FormatDbfDate(const uint8_t yyyymmdd[8], uint8_t dateFormat, uint8_t out[8]);
// The date separator a DateFormat value uses.
uint8_t DateSeparator(uint8_t dateFormat);
// Bytes of the record buffer a table of this header needs: the deleted
// flag and every slot.
uint16_t RecordBufferSize(const DbfHeader& header);
// The whole raw record into the record buffer.
void DecodeRecord(WorkArea& wa);
// The record buffer set to blank values, as past the end.
void ClearRecord(WorkArea& wa);

// ---- Decoding on demand -----------------------------------------------------
// A move reads the record and decodes nothing: each slot of the record
// buffer is decoded from the raw record the first time somebody asks for it
// (FieldAddress), and then holds its value until the next move. A caller's
// own buffer, which the caller reads without asking, is decoded whole at
// every move instead. WorkArea::fieldsDecoded counts what was decoded.

// The raw record of `wa` was just read by a move and is now the current one.
void RecordChanged(WorkArea& wa);
// Field n (1 to the field count) of the current record decoded into its slot
// unless it is there already; n = 0 the deleted flag and every field, the
// whole buffer. The caller has checked n.
void DecodeFieldNow(WorkArea& wa, uint8_t n);
inline void DecodeField(WorkArea& wa, uint8_t n) {
  if (!wa.decoded[n]) DecodeFieldNow(wa, n);
}
