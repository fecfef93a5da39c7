#pragma once
// Opening a table: OpenDbf gives the open table as a value, USE puts one
// into the current slot of the work areas.
#include <cstdint>

#include "base/text.h"
#include "table/record_hooks.h"
#include "table/workarea.h"

// Opens the table `name` ("file name [ALIAS alias]", see table/use_name.h)
// into the current slot of `areas`, after closing what it held, and
// positions it on record 1 (an empty table: on a blank record, at both
// ends). `buffer` and `size`: the caller's record buffer, or nullptr and 0
// for one of the work area's own. The heap the table takes is looked at
// once, for all of it, before any is taken. Returns the table opened;
// nullptr when the name names no file (blanks only), which only closes.
WorkArea* USE(WorkAreas& areas, const Text& name, uint8_t* buffer = nullptr, uint16_t size = 0);
// Opens the table at `path` (a path as TablePath gives it) for reading,
// reads its header (`onHeader`, when set, sees the bytes read first) and
// checks it as `opening` asks, and gives the work area that holds it: the
// header copy and numbers, the field descriptors, the raw record, the
// record count, the current record number and both flags, and the memo file
// when `opening` reads the later families; no record buffer yet, no heap
// taken. A refusal is a halt with its code; whatever ends the run on the
// way leaves nothing open. A memo file that is missing or cannot be read
// stops nothing: its MemoFile says why.
WorkArea OpenDbf(const Text& path, const TableOpening& opening = {}, const HeaderHook& onHeader = {});
