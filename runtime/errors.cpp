// The shared error state and RaiseError.
#include "runtime/errors.h"

#include "runtime/halt_screen.h"

uint16_t ErrorCode = 0;
Text ErrorContext;

void InitErrors() {
  ErrorCode = 0;
  ErrorContext = Text();
  HaltReporter = nullptr;
}

void RaiseError(uint16_t code, const Text& context) {
  ErrorCode = code;
  ErrorContext = context;
  ShowErrorAndHalt();
}

void ShowErrorAndHalt() {
  if (ErrorCode == 0) return;
  const Text context = ErrorContext;
  ErrorContext = Text();
  ShowHaltScreen(ErrorCode, context);
}
