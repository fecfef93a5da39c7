// Country settings: the country style from the operating system's country
// code, overridden by the COUNTRY environment variable.
#include "runtime/country.h"

#include <string>

#include "base/text.h"
#include "platform/process.h"

uint8_t CountryStyle = 0;
uint8_t DateFormat = 0;
char DecimalPoint = '.';
char ThousandsSeparator = ',';

namespace {

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A whole number as the run time reads one: an optional sign, then decimal
// digits or "$" and hexadecimal digits, nothing else. False when it is not one.
bool ReadWholeNumber(const Text& t, int& value) {
  int i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    int d = base == 16 ? HexDigit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
    if (d < 0) return false;
    v = v * base + d;
    if (v > 0x7FFFFFFFL) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

void ApplyCountryCode(int code) {
  uint8_t style = 0;
  switch (code) {
    case 44: style = 2; break;  // United Kingdom
    case 39: style = 3; break;  // Italy
    case 33: style = 4; break;  // France
    case 49: style = 5; break;  // Germany
    case 34: style = 6; break;  // Spain
    default: style = 0; break;
  }
  CountryStyle = style;
  DateFormat = style;
  if (style >= 3) {
    DecimalPoint = ',';
    ThousandsSeparator = '.';
  } else {
    DecimalPoint = '.';
    ThousandsSeparator = ',';
  }
}

void DetectCountry() {
  int code = 0;
  if (!plat::DosCountryCode(&code)) code = 0;

  Text t;
  std::string value = plat::GetEnv("COUNTRY");
  if (!value.empty()) t = Text("COUNTRY=") + Text(value);

  Text packed;
  for (int i = 0; i < t.size(); ++i)
    if (t[i] != ' ') packed.Add(t[i]);

  int at = packed.Pos(Text("COUNTRY="));
  if (at > 0) {
    Text digits = packed.Copy(at + 8, 3);
    while (!digits.empty() && (digits[0] == ' ' || digits[0] == '0')) digits.Delete(1, 1);
    while (!digits.empty() && digits[digits.size() - 1] == ' ') digits.Cut(digits.size() - 1);
    if (!ReadWholeNumber(digits, code)) code = 0;
  }

  ApplyCountryCode(code);
}
