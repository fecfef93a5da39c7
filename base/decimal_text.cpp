#include "base/decimal_text.h"

Text DecimalText(int64_t value) {
  char digits[24];
  int n = 0;
  uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag);
  Text t;
  if (value < 0) t += '-';
  while (n) t += digits[--n];
  return t;
}
