// Code page 437, the PC's character set, as Unicode glyphs and back, and
// file names in UTF-8 as the screen shows them.
#include "platform/backend.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace plat {
namespace {

// The glyph of every byte; 00h and FFh (a non-breaking space) show as a blank.
constexpr const char* kGlyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

uint32_t DecodeUtf8(const char* s) {
  auto b = [&](int i) { return uint32_t(uint8_t(s[i])); };
  uint32_t c = b(0);
  if (c < 0x80) return c;
  if (c < 0xE0) return ((c & 0x1F) << 6) | (b(1) & 0x3F);
  if (c < 0xF0) return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

using Pair = std::pair<uint32_t, uint8_t>;  // code point, byte

// Characters that look the same as a code page 437 glyph under another
// code point (Greek letters for the symbols, the ohm sign).
constexpr Pair kLookAlikes[] = {
    {0x00A0, 0xFF}, {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA},
    {0x2211, 0xE4}, {0x2205, 0xED}, {0x2208, 0xEE}, {0x03D5, 0xED},
};

// The glyphs above 7Fh (and those of 01h-1Fh, 7Fh), sorted by code point.
struct ReverseTable {
  std::array<Pair, 160 + std::size(kLookAlikes)> pairs{};
  size_t count = 0;
  ReverseTable() {
    for (int b = 1; b < 256; ++b) {
      if ((b >= 0x20 && b < 0x7F) || b == 0xFF) continue;
      pairs[count++] = {DecodeUtf8(kGlyphs[b]), uint8_t(b)};
    }
    for (const Pair& p : kLookAlikes) pairs[count++] = p;
    std::sort(pairs.begin(), pairs.begin() + long(count));
  }
};

// The length of the well-formed UTF-8 sequence at s[i] (1 to 4) and its
// code point, or 0 when the bytes there are not one (a stray continuation
// byte, an overlong form, a surrogate, a code point past 10FFFFh, a cut-off
// sequence).
int Utf8Sequence(std::string_view s, size_t i, uint32_t* cp) {
  auto at = [&](size_t k) { return i + k < s.size() ? uint8_t(s[i + k]) : uint8_t(0); };
  uint8_t b = at(0);
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  int n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0) return 0;
  // The second byte's range rules out the overlong forms, the surrogates and
  // what lies past 10FFFFh.
  uint8_t lo = 0x80, hi = 0xBF;
  if (b == 0xE0) lo = 0xA0;
  if (b == 0xED) hi = 0x9F;
  if (b == 0xF0) lo = 0x90;
  if (b == 0xF4) hi = 0x8F;
  if (at(1) < lo || at(1) > hi) return 0;
  for (int k = 2; k < n; ++k)
    if ((at(size_t(k)) & 0xC0) != 0x80) return 0;
  uint32_t c = b & (0x7F >> n);
  for (int k = 1; k < n; ++k) c = (c << 6) | (at(size_t(k)) & 0x3F);
  *cp = c;
  return n;
}

}  // namespace

std::string NameForScreen(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    int n = Utf8Sequence(name, i, &cp);
    int b = n > 0 ? UnicodeToCp437(cp) : -1;
    shown += b >= 0 ? char(b) : '?';
    i += n > 0 ? size_t(n) : 1;
  }
  return shown;
}

const char* Cp437ToUtf8(uint8_t byte) { return kGlyphs[byte]; }

// ASCII (control codes included) is itself; everything else by its glyph.
int UnicodeToCp437(uint32_t codepoint) {
  if (codepoint < 0x80) return int(codepoint);
  static const ReverseTable table;
  auto end = table.pairs.begin() + long(table.count);
  auto it = std::lower_bound(table.pairs.begin(), end, Pair{codepoint, 0});
  if (it == end || it->first != codepoint) return -1;
  return it->second;
}

}  // namespace plat
