#pragma once
// The result viewer.
#include "platform/files.h"

// Offers to page through `mergeFile`, complete and closed under its name,
// and leaves it closed. With `utf8` the file's text is UTF-8, and each
// character is shown as its PC glyph ("?" where the PC has none).
void ViewMergeFile(plat::TextFile& mergeFile, bool utf8 = false);
void FlushKeyboard();
