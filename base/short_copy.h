#pragma once
// Copying the few dozen bytes of a field value. A memcpy whose length the
// compiler knows to be below 256 may be expanded into a string move, whose
// start-up costs more than the copy itself; fixed-size moves, the last one
// overlapping the one before, do it in a handful of instructions.
#include <cstddef>
#include <cstdint>
#include <cstring>

inline void ShortCopy(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n >= 16) {
    uint8_t* const dstEnd = dst + n;
    const uint8_t* const srcEnd = src + n;
    for (; n > 16; n -= 16, dst += 16, src += 16) std::memcpy(dst, src, 16);
    std::memcpy(dstEnd - 16, srcEnd - 16, 16);
  } else if (n >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else if (n > 0) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}
