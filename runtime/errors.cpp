// The shared error state and RaiseError.
#include "runtime/errors.h"

uint16_t ErrorCode = 0;
Text ErrorContext;

void InitErrors() {
  ErrorCode = 0;
  ErrorContext = Text();
}

void RaiseError(uint16_t code, const Text& context) {
  ErrorCode = code;
  ErrorContext = context;
  ShowErrorAndHalt();
}
