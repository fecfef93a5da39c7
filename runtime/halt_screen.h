#pragma once
// The halt screen: how the run ends on an error.
#include <cstdint>
#include "base/text.h"

// Called by the halt screen with the code, its message and the context
// before it draws; the batch path uses it to put the same text on standard
// error. nullptr (the start-up value) for the interactive program.
extern void (*HaltReporter)(uint16_t code, const Text& message, const Text& context);

// A yellow box at the top of the screen naming error `code` (not 0) and its
// context, then the end of the process with the code's low byte as exit code.
[[noreturn]] void ShowHaltScreen(uint16_t code, const Text& context);
