#pragma once
// What USE asks of the work-area slots.
#include "base/text.h"
#include "table/workarea.h"

// Another occupied slot among 1 to 30 (the current one excluded) holds this
// path / this alias.
bool PathInOtherSlot(const Text& path);
bool AliasInOtherSlot(const Text& alias);
// A zeroed WorkArea on the heap; nullptr when memory cannot be had.
WorkArea* NewWorkArea();
