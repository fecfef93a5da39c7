#pragma once
// The 48-bit real of the record buffer: byte 0 exponent biased by 129 (0 means
// the value 0), bytes 1-5 the 39 fraction bits least significant first below
// an implicit leading 1, sign in the top bit of byte 5.
#include <cstdint>

void EncodeReal48(double value, uint8_t out[6]);
double DecodeReal48(const uint8_t in[6]);
