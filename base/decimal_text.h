#pragma once
// The decimal text of a number: a "-" for a negative one, no padding.
#include <cstdint>
#include "base/text.h"

Text DecimalText(int64_t value);
