#pragma once
// Module state of the GET table shared by the Say/Get code, the line editor
// and the data-entry start-up. Only entry/ includes this.
#include <cstdint>
#include "entry/get_table.h"

constexpr int kMaxGets = 128;

extern GetRecord** GetSlots;  // kMaxGets slots, allocated at start-up
extern int GetSlotCount;

// Window-relative positions turned absolute (the console window's offset).
uint8_t AbsColumn(int column);
uint8_t AbsRow(int row);
