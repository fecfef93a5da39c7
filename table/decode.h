#pragma once
// Turning stored field texts into record-buffer values.
#include <cstddef>
#include <cstdint>
#include "table/workarea.h"

// Bytes of a field's slot in the record buffer.
uint16_t SlotSize(const FieldDescriptor& f);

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
