#pragma once
// Country settings, decided once at start-up.
#include <cstdint>

extern uint8_t CountryStyle;
extern uint8_t DateFormat;
extern char DecimalPoint;
extern char ThousandsSeparator;

void DetectCountry();
// The style, decimal point and separator for a DOS country code.
void ApplyCountryCode(int code);
