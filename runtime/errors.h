#pragma once
// The shared error state and raising an error.
#include <cstdint>
#include "base/text.h"

extern uint16_t ErrorCode;
extern Text ErrorContext;

void InitErrors();                     // both empty, no halt reporter
// Stores code and context, shows the halt screen and ends the process with
// the code's low byte as exit code. Every caller has an error to report:
// code 0 is no error, and goes to RaiseErrorIfAny.
[[noreturn]] void RaiseError(uint16_t code, const Text& context);
// Stores code and context; for any code but 0 that is RaiseError, for 0 it
// returns at once and shows nothing.
void RaiseErrorIfAny(uint16_t code, const Text& context);
// The halt screen for ErrorCode and ErrorContext (which it empties);
// nothing for code 0.
void ShowErrorAndHalt();
