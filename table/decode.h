#pragma once
// Turning stored field texts into record-buffer values.
#include <cstddef>
#include <cstdint>
#include "table/field_types.h"
#include "table/workarea.h"

// Bytes of a field's slot in the record buffer (0 for no field type).
// Inline: the decoder asks for it with every record.
inline uint16_t SlotSize(const FieldDescriptor& f) {
  const FieldTypeInfo* t = FieldTypeFor(f.type);
  if (!t) return 0;
  const unsigned fixed = f.decimals > 0 ? t->slotBytesWithDecimals : t->slotBytes;
  return static_cast<uint16_t>(fixed + (t->slotAddsLength ? f.length : 0u));
}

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
// Bytes of the record buffer `wa` needs: the deleted flag and every slot.
uint16_t RecordBufferSize(const WorkArea& wa);
// The whole raw record of the current work area into its buffer.
void DecodeRecord();
// The current work area's buffer set to blank values, as past the end.
void ClearRecord();

// ---- Decoding on demand -----------------------------------------------------
// A move reads the record and decodes nothing: each slot of the record
// buffer is decoded from the raw record the first time somebody asks for it
// (FieldAddress), and then holds its value until the next move. A caller's
// own buffer, which the caller reads without asking, is decoded whole at
// every move instead.

// Slots decoded from the raw record since start, one per field (whole
// records count every field): tests see through it what was decoded.
extern uint64_t FieldsDecoded;

// The raw record of `wa` was just read by a move and is now the current one.
void RecordChanged(WorkArea& wa);
// Field n (1 to the field count) of the current record decoded into its slot
// unless it is there already; n = 0 the deleted flag and every field, the
// whole buffer. The caller has checked n.
void DecodeFieldNow(WorkArea& wa, uint8_t n);
inline void DecodeField(WorkArea& wa, uint8_t n) {
  if (!wa.decoded[n]) DecodeFieldNow(wa, n);
}
