#pragma once
// The fields a conversion writes, as the tag list hands them over: one
// int32_t each, its low byte the table part's field number.
#include <cstdint>

// The field number the table part is handed: the low byte of the stored one.
inline uint8_t FieldNo(int32_t stored) { return static_cast<uint8_t>(stored & 0xFF); }
