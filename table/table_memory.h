#pragma once
// Heap reservations of the table layer: each one first tests the largest
// free block and is refused when that block is not larger than the request.
#include <cstddef>

void* TableGetMem(size_t bytes);  // nullptr when refused
void TableFreeMem(void* p, size_t bytes);  // nullptr is ignored
