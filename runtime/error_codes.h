#pragma once
// The error codes the program raises itself, by name; the message table
// (error_text.cpp) gives each its text. A code from the file services (a
// DOS error number such as 2 or 5) is handed on as the service returned it.
#include <cstdint>

namespace err {

inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;  // also a path too long to name a file
inline constexpr uint16_t kNotADbfFile = 210;
inline constexpr uint16_t kInvalidFieldType = 211;
inline constexpr uint16_t kBeyondRange = 212;  // a record number outside the table
inline constexpr uint16_t kUnexpectedEnd = 213;  // a record missing or cut short
inline constexpr uint16_t kFileInUse = 214;
inline constexpr uint16_t kNoDatabaseInUse = 215;
inline constexpr uint16_t kInvalidSize = 216;
inline constexpr uint16_t kInsufficientMemory = 217;
inline constexpr uint16_t kInvalidPointer = 218;
inline constexpr uint16_t kInvalidParameter = 220;

}  // namespace err
