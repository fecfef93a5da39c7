#pragma once
// The line editor of one registered character field.
#include <cstdint>

// Edits field `index`; updates `fieldNumber` to the next field to edit and
// GetExitCode to the way the editing ended.
void EditGet(uint8_t index, int& fieldNumber);
