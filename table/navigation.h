#pragma once
// Moving an open table from record to record. Each move reads one record
// and decodes nothing: FieldAddress decodes a field of the new record when
// it is asked for (table/decode.h). Every record read runs the hooks of the
// table's work areas (table/record_hooks.h).
#include <cstdint>

#include "table/workarea.h"

// Reads record n into the raw record; the buffer keeps its record until
// DecodeRecord (table/decode.h).
void GetDbfRecord(WorkArea& wa, int32_t n);
void GoTop(WorkArea& wa);
void GoBottom(WorkArea& wa);
void SKIP(WorkArea& wa, int32_t n);
// SKIP(wa, 1) for a walk record by record to the end of the table: the
// same, the next record taken from the read block in a few steps where it
// lies there whole (its hooks run and the poll for Ctrl+Break and signals
// as for every record read).
void SkipOn(WorkArea& wa);
bool dEOF(const WorkArea& wa);
int32_t RecCount(const WorkArea& wa);
int32_t RecNo(const WorkArea& wa);
