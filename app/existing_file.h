#pragma once
// The dialog for an existing DEFAULT.REC.
#include "base/text.h"

extern Text NewFileName;

void CheckExistingMergeFile();
void RenameMergeFile();
bool IsValidDosName(const Text& name);
