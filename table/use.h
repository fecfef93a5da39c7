#pragma once
// Opening a table into the current work area.
#include <cstdint>
#include "base/text.h"
#include "table/workarea.h"

// Opens the table `name` ("file name [ALIAS alias]", see table/use_name.h)
// into the current work area, after closing what it held, and positions it
// on record 1 (an empty table: on a blank record, at both ends). `buffer`
// and `size`: the caller's record buffer, or nullptr and 0 for one of the
// work area's own. A name of blanks only closes.
void USE(const Text& name, uint8_t* buffer, uint16_t size);
// Opens wa.path (a path as TablePath gives it), reads and checks its header
// and takes the memory for its fields and raw record.
void OpenDbf(WorkArea& wa);
