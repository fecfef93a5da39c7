#pragma once
// The shared error state, the message table and the halt screen.
#include <cstdint>
#include "entry/text.h"

extern uint16_t ErrorCode;
extern Text ErrorContext;

void InitErrors();                     // both empty
Text ErrorText(uint16_t code);         // the message for a code
// Stores code and context, shows the halt screen and ends the process with
// the code as exit code. Returns only for code 0.
void RaiseError(uint16_t code, const Text& context);
void ShowErrorAndHalt();
