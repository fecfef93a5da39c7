#pragma once
// The dialog for an existing DEFAULT.REC.
#include "app/job.h"
#include "base/text.h"
#include "dialogs/message.h"

// Returns when the user chose to overwrite `output` (its replace is then
// set) or gave the old file another name; otherwise ends the program. Its
// boxes are drawn by `boxes`.
void CheckExistingMergeFile(MergeOutput& output, MessageBoxes& boxes);
// Returns once the old file carries the name the user typed (what stands at
// the output's name is then looked at again); otherwise ends the program.
void RenameMergeFile(MergeOutput& output, MessageBoxes& boxes);
bool IsValidDosName(const Text& name);
