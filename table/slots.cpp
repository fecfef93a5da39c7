// What USE asks of the work-area slots.
#include "table/slots.h"

#include <new>

#include "table/table_memory.h"

bool PathInOtherSlot(const Text& path) {
  for (int s = 1; s <= kSearchedSlots; ++s)
    if (s != CurrentArea && WorkAreas[s] && WorkAreas[s]->path == path) return true;
  return false;
}

bool AliasInOtherSlot(const Text& alias) {
  for (int s = 1; s <= kSearchedSlots; ++s)
    if (s != CurrentArea && WorkAreas[s] && WorkAreas[s]->alias == alias) return true;
  return false;
}

WorkArea* NewWorkArea() {
  void* p = TableGetMem(sizeof(WorkArea));
  return p ? new (p) WorkArea() : nullptr;
}
