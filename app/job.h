#pragma once
// One run's data, as the driver hands it from step to step: the command
// line, the work areas with the table open, its field list, the fields
// chosen, the output and how its values are written. Each step takes what
// it needs of it as arguments. A job releases what it holds when it goes,
// whichever way its run ended: an output not yet published is dropped (its
// name keeps what it had), an open one closed, the recoder closed, the
// table closed. It is not moved: its tables point at the hooks of its work
// areas.
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/merge_options.h"
#include "base/text.h"
#include "platform/files.h"
#include "table/workarea.h"

// DEFAULT.REC as the run writes it. What stood at the name when the user was
// asked about it (or when the run began), and whether the user chose to
// overwrite it: the writer replaces nothing else, and refuses whatever
// appeared meanwhile. The file is open from the writer until the viewer.
struct MergeOutput {
  std::string name = "DEFAULT.REC";
  plat::NameState found;
  bool replace = false;
  // Set once the old file has been renamed away: the name as spelled is the
  // one written, whatever stands at another case of it (someone else's file).
  bool exactName = false;
  plat::TextFile file;
};

struct Job {
  CommandLine line;                // the command line, read once
  WorkAreas areas;                 // the table open, in slot 1
  Text tablePath;                  // the full path of the table chosen; empty: none
  std::vector<Text> descriptions;  // the field list, one line per field from field 1
  std::vector<int32_t> fields;     // the field numbers chosen, in the order they were tagged
  MergeOutput output;
  TableRecoding recoding;          // the conversion --codepage asks for
  MergeTally tally;                // what the options met while writing
  MergeOptions options;            // options.recoding and options.tally point at the two above
};
