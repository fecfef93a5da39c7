#pragma once
// Record navigation and decoding.
#include <cstdint>
#include "table/record_hooks.h"
#include "table/workarea.h"

// Reads record n into the raw record; the buffer keeps its record until
// DecodeRecord (table/decode.h).
void GetDbfRecord(WorkArea& wa, int32_t n);
// The moves read one record each and decode nothing: FieldAddress decodes a
// field of the new record when it is asked for (table/decode.h).
void GoTop();
void GoBottom();
void SKIP(int32_t n);
bool dEOF();
int32_t RecCount();
int32_t RecNo();
