#pragma once
// The shared error state, the message table and the halt screen.
#include <cstdint>
#include "base/text.h"

extern uint16_t ErrorCode;
extern Text ErrorContext;

// Called by the halt screen with the code, its message and the context
// before it draws; the batch path uses it to put the same text on standard
// error. nullptr (the start-up value) for the interactive program.
extern void (*HaltReporter)(uint16_t code, const Text& message, const Text& context);

void InitErrors();                     // both empty, no reporter
Text ErrorText(uint16_t code);         // the message for a code
// Stores code and context, shows the halt screen and ends the process with
// the code as exit code. Returns only for code 0.
void RaiseError(uint16_t code, const Text& context);
void ShowErrorAndHalt();
