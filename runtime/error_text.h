#pragma once
// The message table: the text for each error code.
#include <cstdint>
#include "base/text.h"

Text ErrorText(uint16_t code);  // "Undefined error" for a code without a message
