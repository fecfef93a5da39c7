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

// True when the code page writes CR, LF and "?" as those very ASCII bytes,
// one byte each, as a line of DEFAULT.REC needs (not so UTF-16, UTF-32 or
// EBCDIC). False too for a name iconv does not know.
bool WritesAsciiLineBytes(const std::string& name);

// A conversion from one code page to another. A malformed sequence of the
// source (one "?" for each: its longest beginning that could still have
// been a character, as Unicode and Python's decoders count for UTF-8) and a
// character the target has no equivalent for each become "?", and are
// counted apart. A Recoder closes its conversions when it goes; it cannot be
// copied.
struct Recoder {
  void* toUnicode = nullptr;    // iconv: source to UCS-4
  void* fromUnicode = nullptr;  // iconv: UCS-4 to target
  bool utf8Source = false;      // read by the one UTF-8 decoder, not iconv
  // When both code pages hold one byte per character, every byte's result
  // worked out through iconv once: then a value costs one look-up a byte.
  bool byteTable = false;
  uint8_t table[256] = {};
  // What a byte loses: kNoEquivalent (the target lacks its character),
  // kMalformed (it is no character of the source), 0 nothing.
  static constexpr uint8_t kNoEquivalent = 1, kMalformed = 2;
  uint8_t lost[256] = {};
  uint64_t replaced = 0;  // characters without an equivalent written as "?" so far
  uint64_t malformed = 0;  // malformed sequences of the source written as "?" so far

  Recoder() = default;
  ~Recoder();
  Recoder(Recoder&& other) noexcept;
  Recoder& operator=(Recoder&& other) noexcept;
  Recoder(const Recoder&) = delete;
  Recoder& operator=(const Recoder&) = delete;
};
// False when either name is not a code page iconv knows (CodePageName of each).
bool RecoderOpen(Recoder* r, const std::string& from, const std::string& to);
// Appends the converted `in` to `out`.
void Recode(Recoder* r, std::string_view in, std::string* out);
void RecoderClose(Recoder* r);

}  // namespace plat
