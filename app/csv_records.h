#pragma once
// The CSV writer's core, beside the DEFAULT.REC writer's: a header row of
// the chosen fields' names, then one row per record, values comma
// separated, each quoted where it holds a comma, a quote or a line break
// (its quotes doubled), every row ending in CR LF. The values are those
// --values writes (a memo's text keeps its line breaks), recoded as
// `options` say (UTF-8 for CSV).
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/merge_options.h"
#include "app/value_text.h"
#include "platform/files.h"
#include "table/workarea.h"


// The header row, then one row per record from the current record to the
// end of the table (moving with SkipOn); `fields` are field numbers of
// `table` in the order they appear; `byteOrderMark`: the output starts
// with UTF-8's. Returns the first failing I/O result (0 when every write
// succeeded).
int WriteCsvData(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options,
                 bool byteOrderMark);
