#pragma once
// Module state of the GET table shared by the Say/Get code and the
// data-entry start-up. Only entry/ includes this.
#include <cstdint>
#include "entry/get_table.h"

constexpr int kMaxGets = 128;

extern GetRecord** GetSlots;  // kMaxGets slots, allocated at start-up
extern int GetSlotCount;
