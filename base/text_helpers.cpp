// Text and file helpers: trimming, padding, upper-casing a character,
// counting, plus the file-exists test.
#include "base/text_helpers.h"

#include <string>
#include <vector>

#include "platform/files.h"

namespace {

constexpr uint8_t kBlank = ' ';

Text Filled(uint8_t ch, int n) {
  Text t;
  if (n > Text::kMax) n = Text::kMax;
  for (int i = 0; i < n; ++i) t.ch[i] = ch;
  t.len = static_cast<uint8_t>(n < 0 ? 0 : n);
  return t;
}

}  // namespace

Text Trim(const Text& s) {
  Text t = s;
  while (!t.empty() && t[t.size() - 1] == kBlank) t.Cut(t.size() - 1);
  return t;
}

Text LTrim(const Text& s) {
  int first = 0;
  while (first < s.size() && s[first] == kBlank) ++first;
  return s.Copy(first + 1, Text::kMax);
}

Text Space(int n) { return Filled(kBlank, n); }

Text Replicate(uint8_t ch, int n) { return Filled(ch, n); }

Text NumToStr(int32_t value, uint8_t width) {
  std::string digits = std::to_string(value);
  Text t;
  if (digits.size() < width) t = Space(width - static_cast<int>(digits.size()));
  t += Text(digits);
  return t;
}

uint8_t UpCase(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  switch (ch) {
    case 0x84: return 0x8E;  // a diaeresis
    case 0x94: return 0x99;  // o diaeresis
    case 0x81: return 0x9A;  // u diaeresis
    case 0xA4: return 0xA5;  // n tilde
    case 0x82: return 0x90;  // e acute
    case 0x86: return 0x8F;  // a ring
    case 0x87: return 0x80;  // c cedilla
    case 0x91: return 0x92;  // ae ligature
    default: return ch;
  }
}

uint8_t CharCount(uint8_t ch, const Text& s) {
  uint8_t count = 0;
  for (int i = 0; i < s.size(); ++i)
    if (s[i] == ch) ++count;
  return count;
}

uint8_t NthCharPos(uint8_t n, uint8_t ch, const Text& s) {
  if (n == 0) return 0;
  uint8_t seen = 0;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == ch && ++seen == n) return static_cast<uint8_t>(i + 1);
  }
  return 0;
}

bool FileExists(const Text& name) {
  if (name.empty()) return false;
  std::vector<plat::DirEntry> found;
  // Read-only, hidden, system and archive files; no directories or label.
  if (plat::FindFiles(name.str(), 0x27, &found) != 0) return false;
  for (const plat::DirEntry& e : found)
    if ((e.attr & plat::kAttrDirectory) == 0) return true;
  return false;
}
