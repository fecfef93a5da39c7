// The heap budget behind the largest-free-block test: a cap on the bytes
// handed out at once (unlimited by default), so tests can starve the heap.
#include "platform/backend_internal.h"
#include "platform/process.h"

#include <cstdint>
#include <cstdlib>

namespace plat {
namespace {

size_t g_budget = SIZE_MAX;  // SIZE_MAX: no cap
size_t g_inUse = 0;

}  // namespace

size_t MaxAvail() {
  if (g_budget == SIZE_MAX) return SIZE_MAX;
  return g_budget > g_inUse ? g_budget - g_inUse : 0;
}

void SetHeapBudget(size_t bytes) { g_budget = bytes; }

// A real allocation failure counts as no memory, like the budget saying no.
void* GetMem(size_t bytes) {
  if (bytes > MaxAvail()) return nullptr;
  void* p = malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) return nullptr;
  g_inUse += bytes;
  return p;
}

void FreeMem(void* p, size_t bytes) {
  if (p == nullptr) return;
  free(p);
  GiveBackMem(bytes);
}

void TakeMem(size_t bytes) { g_inUse += bytes; }

void GiveBackMem(size_t bytes) { g_inUse = bytes > g_inUse ? 0 : g_inUse - bytes; }

size_t HeapInUse() { return g_inUse; }

void ResetHeap() { g_budget = SIZE_MAX; }

}  // namespace plat
