// Control bytes of a file's text escaped for a message.
#include "app/shown_text.h"

#include <cstdint>
#include <cstdio>

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    const uint8_t b = uint8_t(c);
    if (b >= 0x20 && b != 0x7F) {
      shown += c;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(b));
    shown += escaped;
  }
  return shown;
}
