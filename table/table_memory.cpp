#include "table/table_memory.h"

#include "platform/process.h"

void* TableGetMem(size_t bytes) {
  if (plat::MaxAvail() <= bytes) return nullptr;
  return plat::GetMem(bytes);
}

void TableFreeMem(void* p, size_t bytes) {
  if (p) plat::FreeMem(p, bytes);
}
