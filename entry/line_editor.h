#pragma once
// The line editor of one registered character field.
#include <cstdint>
#include "entry/get_table.h"

// Edits field `index` of `gets`; updates `fieldNumber` to the next field to
// edit and the table's exit code to the way the editing ended.
void EditGet(GetTable& gets, uint8_t index, int& fieldNumber);
