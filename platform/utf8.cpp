#include "platform/utf8.h"

namespace plat {

Utf8Char DecodeUtf8(std::string_view s) {
  if (s.empty()) return {Utf8Result::kIncomplete, 0, 0};
  const uint8_t lead = uint8_t(s[0]);
  if (lead < 0x80) return {Utf8Result::kChar, lead, 1};
  const size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                   : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                  : 0;
  if (n == 0) return {Utf8Result::kInvalid, 0, 1};  // a continuation byte, C0h, C1h, F5h-FFh
  // The second byte's range rules out the overlong forms, the surrogates and
  // what lies past 10FFFFh; every later byte is a plain continuation byte.
  uint8_t lo = 0x80, hi = 0xBF;
  if (lead == 0xE0) lo = 0xA0;
  if (lead == 0xED) hi = 0x9F;
  if (lead == 0xF0) lo = 0x90;
  if (lead == 0xF4) hi = 0x8F;
  uint32_t cp = lead & (0x7Fu >> n);
  for (size_t k = 1; k < n; ++k) {
    if (k >= s.size()) return {Utf8Result::kIncomplete, 0, k};
    const uint8_t b = uint8_t(s[k]);
    if (b < lo || b > hi) return {Utf8Result::kInvalid, 0, k};
    cp = (cp << 6) | (b & 0x3Fu);
    lo = 0x80;
    hi = 0xBF;
  }
  return {Utf8Result::kChar, cp, n};
}

}  // namespace plat
