#pragma once
// UTF-8, read one character at a time: the one decoder of the terminal's
// keys, its glyphs and the names of files.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

enum class Utf8Result : uint8_t {
  kChar,        // a well-formed character of `length` bytes
  kInvalid,     // `length` bytes (at least 1) that no character starts with
  kIncomplete,  // the `length` bytes begin a character the text cuts off
};

struct Utf8Char {
  Utf8Result result = Utf8Result::kIncomplete;
  uint32_t codePoint = 0;  // of a kChar
  size_t length = 0;
};

// The character at the front of s, well-formed as Unicode defines it: no
// overlong form, no surrogate, nothing past 10FFFFh. An invalid sequence is
// as long as its longest beginning that could still have been one, so what
// follows it is read afresh. An empty s is kIncomplete of length 0.
Utf8Char DecodeUtf8(std::string_view s);

}  // namespace plat
