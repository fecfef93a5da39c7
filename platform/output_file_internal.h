#pragma once
// The pieces of the output service that the text files and the process's
// ways out use. Only platform/ includes this.
#include <string>

#include "platform/files.h"

namespace plat {

// A new output while it is written: what the caller asked for, where it
// goes, and how it is held meanwhile.
struct PendingOutput {
  OutputPlan plan;
  std::string finalPath;   // the file it becomes (a link's target when replacing through a link)
  std::string hiddenPath;  // its hidden name while it has one (else empty)
  bool unnamed = false;    // an unnamed file, linked when published
};

// Removes the hidden names of unfinished outputs: every orderly way out.
void RemovePendingOutputs();
// The latest hidden name (or ""), for a crash handler: a fixed buffer.
const char* PendingOutputForCrash();

namespace files_detail {
// Checks the plan's name and opens the file written in its place into *f.
int CreateUnnamed(const OutputPlan& plan, File* f, PendingOutput** out);
// Checks again and gives the written file its name (f still open).
int GiveName(File* f, PendingOutput* p);
// Removes what an unfinished output left and frees it (f closed by the caller).
void Abandon(PendingOutput* p);
}  // namespace files_detail

}  // namespace plat
