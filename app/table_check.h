#pragma once
// karvelo --check TABLE: reads the table once and reports, on standard
// output, whether it converts cleanly: its layout, its records against the
// header, the end byte, deleted records and flag bytes, the code page it
// names, and every value that would break a line of DEFAULT.REC (with
// --format=csv: that could stop a CSV reader). Writes no file.
#include <string>

// Exit codes of the check beyond the table part's own (210, 211, ... when
// the table cannot be opened).
constexpr int kCheckClean = 0;
constexpr int kCheckProblems = 65;  // a conversion would halt, or a value would break the output

#include "table/workarea.h"

struct CommandLine;
// Runs inside the batch program (after StartUp), opening the table into
// `areas`; `table` as the user named it. With --values, --codepage,
// --skip-deleted and --format in `options` the values are checked as those
// options would write them, and what they could not read or recode is
// named too.
int CheckTable(WorkAreas& areas, const std::string& table, const CommandLine& options);
