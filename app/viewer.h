#pragma once
// The result viewer.
#include "platform/files.h"

// Offers to page through `mergeFile`, complete and closed under its name,
// and leaves it closed.
void ViewMergeFile(plat::TextFile& mergeFile);
void FlushKeyboard();
