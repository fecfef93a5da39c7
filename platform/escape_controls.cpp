// Control bytes shown escaped, for text that reaches a terminal.
#include "platform/escape_controls.h"

#include <cstdint>

namespace plat {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kDelete = 0x7F;

bool IsShownEscaped(uint8_t c) { return (c < 0x20 && c != kTab) || c == kDelete; }

}  // namespace

std::string EscapeControls(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (!IsShownEscaped(c)) {
      out += ch;
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

}  // namespace plat
