// The text helpers that follow the country settings: upper-casing a text
// and the lenient number reading.
#include "runtime/country_text.h"

#include "base/text_helpers.h"
#include "runtime/country.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kSharpS = 0xE1;

}  // namespace

Text Upper(const Text& s) {
  const bool german = CountryStyle == 5;
  Text t;
  for (int i = 0; i < s.size(); ++i) {
    if (german && s[i] == kSharpS) {
      t.Add('S').Add('S');  // grows the text; Add cuts at 255
    } else {
      t.Add(UpCase(s[i]));
    }
  }
  return t;
}

int16_t StrToInt(const Text& s) {
  if (s.empty()) return 0;
  Text t = LTrim(s);
  if (!t.empty() && t[0] == '+') t.Delete(1, 1);
  t = LTrim(t);

  // Thousands separators go: "," under a "." decimal point, else ".".
  const uint8_t separator = DecimalPoint == '.' ? ',' : '.';
  Text kept;
  for (int i = 0; i < t.size(); ++i)
    if (t[i] != separator) kept.Add(t[i]);
  t = kept;

  int dollar = t.Pos(uint8_t('$'));
  if (dollar > 0) t.Delete(dollar, 1);

  int blank = t.Pos(kBlank);
  if (blank > 0) t.Cut(blank - 1);

  int end = 0;
  while (end < t.size() && ((t[end] >= '0' && t[end] <= '9') || t[end] == '-')) ++end;
  t.Cut(end);
  if (t.empty()) return 0;

  // Decimal 32-bit conversion: a sign only in front, at least one digit.
  int i = 0;
  bool negative = false;
  if (t[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i >= t.size()) return 0;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] == '-') return 0;
    v = v * 10 + (t[i] - '0');
    if (v > 0x80000000LL) return 0;
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) return 0;

  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return static_cast<int16_t>(v);
}
