#pragma once
// The records of a conversion without options: the characters of each C
// field without trailing blanks, the fixed word of every other type, taken
// from the record where the table's read block holds it.
#include <cstdint>
#include <span>

#include "platform/files.h"
#include "table/workarea.h"

// One block per record, from the current record to the end of the table,
// moving with SkipOn: the lines of `fields` (field numbers of `table`, a
// field line ending in "\" but the last), then an empty line. The first
// failing write's result, or 0.
int WritePlainRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields);
