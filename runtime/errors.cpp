// The shared error state and raising an error.
#include "runtime/errors.h"

#include "runtime/halt_screen.h"

uint16_t ErrorCode = 0;
Text ErrorContext;

void InitErrors() {
  ErrorCode = 0;
  ErrorContext = Text();
  HaltReporter = {};
}

// The halt screen empties ErrorContext as it shows the context.
void RaiseError(uint16_t code, const Text& context) {
  ErrorCode = code;
  const Text shown = context;
  ErrorContext = Text();
  ShowHaltScreen(code, shown);
}

void RaiseErrorIfAny(uint16_t code, const Text& context) {
  if (code != 0) RaiseError(code, context);
  ErrorCode = 0;
  ErrorContext = context;
}

void ShowErrorAndHalt() {
  if (ErrorCode != 0) RaiseError(ErrorCode, Text(ErrorContext));
}
