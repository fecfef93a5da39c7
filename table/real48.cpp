// The 6-byte real of the record buffer.
#include <cmath>
#include <cstring>

#include "table/fields.h"

namespace {
constexpr int kBias = 129;
constexpr uint64_t kFractionBits = 39;
constexpr uint64_t kHidden = uint64_t{1} << kFractionBits;  // the implicit leading 1
}  // namespace

// Rounds to the nearest 40-bit mantissa. Values too small for the format
// become 0; values too large, infinities and NaN have no 6-byte form and
// become 0 as well, like a text that is not a number.
void EncodeReal48(double value, uint8_t out[6]) {
  std::memset(out, 0, 6);
  if (!std::isfinite(value) || value == 0) return;
  const bool negative = std::signbit(value);
  int exp2 = 0;
  const double m = std::frexp(std::fabs(value), &exp2);  // m in [0.5, 1)
  uint64_t mantissa = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, kFractionBits + 1)));
  int exponent = exp2 + 128;  // 1.f x 2^(exp2 - 1), biased by 129
  if (mantissa == (kHidden << 1)) {  // rounding carried into the next power of two
    mantissa = kHidden;
    ++exponent;
  }
  if (exponent < 1) return;
  if (exponent > 255) return;
  const uint64_t fraction = mantissa - kHidden;
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  if (negative) out[5] |= 0x80;
}

double DecodeReal48(const uint8_t in[6]) {
  if (in[0] == 0) return 0;
  uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | in[1 + i];
  fraction &= kHidden - 1;
  const double v = std::ldexp(static_cast<double>(kHidden + fraction), in[0] - kBias - static_cast<int>(kFractionBits));
  return (in[5] & 0x80) ? -v : v;
}
