#pragma once
// The text helpers whose result depends on the country settings.
#include <cstdint>
#include "base/text.h"

// Every character through UpCase; under the German style (CountryStyle 5)
// a sharp s becomes "SS", the text cut at 255.
Text Upper(const Text& s);
// A whole number read leniently: leading blanks and a "+" skipped, the
// country's thousands separator (the one DecimalPoint is not) and a "$"
// dropped, the text cut at a blank and at anything but digits and "-". 0
// when no number is left or it is malformed or beyond 32 bits; clamped to
// 16 bits.
int16_t StrToInt(const Text& s);
