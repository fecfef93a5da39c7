#pragma once
// The dialog for an existing DEFAULT.REC.
#include "app/job.h"
#include "base/text.h"
#include "dialogs/message.h"
#include "entry/get_table.h"

// Returns when the user chose to overwrite `output` (its replace is then
// set) or gave the old file another name; otherwise ends the program. Its
// boxes are drawn by `boxes`, the new name is typed into a field of `form`.
void CheckExistingMergeFile(MergeOutput& output, MessageBoxes& boxes, GetTable& form);
// Returns once the old file carries the name the user typed (what stands at
// the output's name is then looked at again); otherwise ends the program.
void RenameMergeFile(MergeOutput& output, MessageBoxes& boxes, GetTable& form);
bool IsValidDosName(const Text& name);
