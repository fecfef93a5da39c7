#pragma once
// The halt screen: how the run ends on an error.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include "base/text.h"

// Called by the halt screen with the code, its message and the context
// before it draws; the batch path sets it (with a ScopedHook) to put the
// same text on standard error, with whatever it needs to say it bound in.
// Empty (the start-up value) for the interactive program.
using HaltReport = std::function<void(uint16_t code, const Text& message, const Text& context)>;
extern HaltReport HaltReporter;

// A yellow box at the top of the screen naming error `code` (not 0) and its
// context, then the end of the process with the code's low byte as exit code.
[[noreturn]] void ShowHaltScreen(uint16_t code, const Text& context);

// The halt screen's line naming the error: "Error # " + the code in three
// places + " (" + its message + ")".
Text HaltErrorLine(uint16_t code, const Text& message);

// A halt's context as one text for standard output or error: each line end
// of the table part's own (LF then CR) becomes `lineBreak`, and every other
// control byte, which can only have come from a file or a name, is shown
// escaped.
std::string HaltContextText(std::string_view context, std::string_view lineBreak);
