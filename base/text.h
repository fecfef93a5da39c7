#pragma once
// Text: the system's counted string of 0 to 255 code page 437 bytes.
// Anything that would grow past 255 characters is cut. Positions handed to
// Copy/Pos/Delete/Insert count from 1, as everywhere in the system.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct Text {
  static constexpr int kMax = 255;

  uint8_t len = 0;
  uint8_t ch[kMax] = {};

  Text() = default;
  Text(const char* s) { Assign(std::string_view(s ? s : "")); }  // NOLINT: implicit on purpose
  Text(std::string_view s) { Assign(s); }                        // NOLINT
  Text(const std::string& s) { Assign(std::string_view(s)); }    // NOLINT

  static constexpr Text Of(char c) { Text t; t.len = 1; t.ch[0] = static_cast<uint8_t>(c); return t; }
  static constexpr Text Byte(uint8_t b) { Text t; t.len = 1; t.ch[0] = b; return t; }

  void Assign(std::string_view s) {
    len = static_cast<uint8_t>(s.size() > kMax ? kMax : s.size());
    if (len) std::memcpy(ch, s.data(), len);
  }

  int size() const { return len; }
  bool empty() const { return len == 0; }
  uint8_t operator[](int i) const { return ch[i]; }  // 0-based
  uint8_t& operator[](int i) { return ch[i]; }
  uint8_t At(int pos) const { return (pos >= 1 && pos <= len) ? ch[pos - 1] : 0; }  // 1-based
  std::string_view view() const { return {reinterpret_cast<const char*>(ch), len}; }
  std::string str() const { return std::string(view()); }

  // Keeps only the first n characters.
  Text& Cut(int n) { if (n < 0) n = 0; if (n < len) len = static_cast<uint8_t>(n); return *this; }

  Text& operator+=(const Text& o) { Append(o.ch, o.len); return *this; }
  Text& operator+=(char c) { uint8_t b = static_cast<uint8_t>(c); Append(&b, 1); return *this; }
  Text& Add(uint8_t b) { Append(&b, 1); return *this; }
  friend Text operator+(Text a, const Text& b) { a += b; return a; }
  friend Text operator+(Text a, const char* b) { a += Text(b); return a; }
  friend Text operator+(const char* a, const Text& b) { Text t(a); t += b; return t; }
  friend Text operator+(Text a, char c) { a += c; return a; }

  bool operator==(const Text& o) const { return view() == o.view(); }
  bool operator==(const char* s) const { return view() == std::string_view(s); }

  // Copy(pos, count): up to count characters from position pos (1-based).
  Text Copy(int pos, int count) const {
    Text t;
    if (pos < 1) pos = 1;
    if (pos > len || count <= 0) return t;
    int n = len - pos + 1;
    if (count < n) n = count;
    t.Append(ch + pos - 1, n);
    return t;
  }
  // Pos(sub): 1-based position of the first occurrence, 0 when absent.
  int Pos(const Text& sub) const {
    if (sub.len == 0 || sub.len > len) return 0;
    std::string_view v = view();
    size_t p = v.find(sub.view());
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
  }
  int Pos(uint8_t c) const {
    for (int i = 0; i < len; ++i) if (ch[i] == c) return i + 1;
    return 0;
  }
  // Delete(pos, count): removes up to count characters from position pos.
  void Delete(int pos, int count) {
    if (pos < 1 || pos > len || count <= 0) return;
    int n = len - pos + 1;
    if (count > n) count = n;
    std::memmove(ch + pos - 1, ch + pos - 1 + count, len - (pos - 1) - count);
    len = static_cast<uint8_t>(len - count);
  }
  // Insert(src, pos): inserts src before position pos; the result is cut at 255.
  void Insert(const Text& src, int pos) {
    if (pos < 1) pos = 1;
    if (pos > len + 1) pos = len + 1;
    Text t = Copy(1, pos - 1);
    t += src;
    t += Copy(pos, kMax);
    *this = t;
  }

 private:
  void Append(const uint8_t* p, int n) {
    int room = kMax - len;
    if (n > room) n = room;
    if (n > 0) { std::memmove(ch + len, p, n); len = static_cast<uint8_t>(len + n); }
  }
};
