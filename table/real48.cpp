// The 6-byte real of the record buffer.
#include "table/real48.h"

#include <cmath>
#include <cstring>

namespace {
constexpr int kBias = 129;
constexpr uint64_t kFractionBits = 39;
constexpr uint64_t kHidden = uint64_t{1} << kFractionBits;  // the implicit leading 1
}  // namespace

// Rounds to the nearest 40-bit mantissa (halves to even). Values too small
// for the format become 0; values too large, infinities and NaN have no
// 6-byte form and become 0 as well, like a text that is not a number. Worked
// on the double's bits: its 52 fraction bits lose their low 13, and its
// exponent is rebiased.
void EncodeReal48(double value, uint8_t out[6]) {
  std::memset(out, 0, 6);
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  // Zero, subnormals (far below the format's smallest value), infinities, NaN.
  if (biased == 0 || biased == 0x7FF) return;
  constexpr int kDropped = 52 - static_cast<int>(kFractionBits);  // 13
  const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  uint64_t mantissa = significand >> kDropped;
  const uint64_t rest = significand & ((uint64_t{1} << kDropped) - 1);
  constexpr uint64_t kHalf = uint64_t{1} << (kDropped - 1);
  if (rest > kHalf || (rest == kHalf && (mantissa & 1))) ++mantissa;
  // 1.f x 2^(biased - 1023) with the format's bias of 129.
  int exponent = biased - 1023 + kBias;
  if (mantissa == (kHidden << 1)) {  // rounding carried into the next power of two
    mantissa = kHidden;
    ++exponent;
  }
  if (exponent < 1) return;
  if (exponent > 255) return;
  const uint64_t fraction = mantissa - kHidden;
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  if (bits >> 63) out[5] |= 0x80;
}

double DecodeReal48(const uint8_t in[6]) {
  if (in[0] == 0) return 0;
  uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | in[1 + i];
  fraction &= kHidden - 1;
  const double v = std::ldexp(static_cast<double>(kHidden + fraction), in[0] - kBias - static_cast<int>(kFractionBits));
  return (in[5] & 0x80) ? -v : v;
}
