// Code page 437, the PC's character set, as Unicode glyphs and back, and
// file names in UTF-8 as the screen shows them.
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/utf8.h"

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
      pairs[count++] = {DecodeUtf8(kGlyphs[b]).codePoint, uint8_t(b)};
    }
    for (const Pair& p : kLookAlikes) pairs[count++] = p;
    std::sort(pairs.begin(), pairs.begin() + long(count));
  }
};

}  // namespace

std::string NameForScreen(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  // Each byte that is not part of a well-formed character shows as one "?".
  for (size_t i = 0; i < name.size();) {
    const Utf8Char u = DecodeUtf8(name.substr(i));
    const bool isChar = u.result == Utf8Result::kChar;
    int b = isChar ? UnicodeToCp437(u.codePoint) : -1;
    shown += b >= 0 ? char(b) : '?';
    i += isChar ? u.length : 1;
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
