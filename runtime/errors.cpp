// The shared error state and RaiseError.
#include "runtime/errors.h"

uint16_t ErrorCode = 0;
Text ErrorContext;
void (*HaltReporter)(uint16_t, const Text&, const Text&) = nullptr;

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
