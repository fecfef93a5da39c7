#pragma once
// The shared error state and raising an error.
#include <cstdint>
#include "base/text.h"

extern uint16_t ErrorCode;
extern Text ErrorContext;

void InitErrors();                     // both empty, no halt reporter
// Stores code and context, shows the halt screen and ends the process with
// the code as exit code. Returns only for code 0.
void RaiseError(uint16_t code, const Text& context);
// The halt screen for ErrorCode and ErrorContext (which it empties);
// nothing for code 0.
void ShowErrorAndHalt();
