#pragma once
// Text from one code page to another through the C library's iconv: the
// table's characters as the word processor's code page has them.
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// iconv's name for a code page as users write it: "437", "cp850",
// "1252", "windows-1252", "ISO-8859-1", "88591", "UTF-8", ... Empty when
// iconv knows no such code page.
std::string CodePageName(const std::string& name);

// A conversion from one code page to another. A character of the source
// that is not valid there, or that the target has no equivalent for,
// becomes "?" and is counted.
struct Recoder {
  void* toUnicode = nullptr;    // iconv: source to UCS-4
  void* fromUnicode = nullptr;  // iconv: UCS-4 to target
  // When both code pages hold one byte per character, every byte's result
  // worked out through iconv once: then a value costs one look-up a byte.
  bool byteTable = false;
  uint8_t table[256] = {};
  bool unconvertible[256] = {};
  uint64_t replaced = 0;  // characters written as "?" so far
};
// False when either name is not a code page iconv knows (CodePageName of each).
bool RecoderOpen(Recoder* r, const std::string& from, const std::string& to);
// Appends the converted `in` to `out`.
void Recode(Recoder* r, std::string_view in, std::string* out);
void RecoderClose(Recoder* r);

}  // namespace plat
