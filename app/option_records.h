#pragma once
// The records of a conversion with options (--values, --codepage,
// --skip-deleted): each chosen field planned once, then every record's
// lines put straight into the output's buffer, values and their recoding
// included, as the plain conversion puts its own.
#include <cstdint>
#include <span>

#include "app/merge_options.h"
#include "platform/files.h"
#include "table/workarea.h"

// One block per record, from the current record to the end of the table,
// moving with SkipOn; `fields` are field numbers of `table` in the
// order they appear. Returns the first failing I/O result (0 when every
// write succeeded).
int WriteRecordsWithOptions(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                            const MergeOptions& options);
