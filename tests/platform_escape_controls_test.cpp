// Control bytes shown escaped on their way to a terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform/escape_controls.h"

namespace {

TEST(PlatformEscapeControls, EachControlByteButTabIsShownAsHex) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text, 100%", "plain text, 100%"},
      {"a\tb", "a\tb"},                                    // tab stays
      {std::string("\x00\x01\x1b\x1f", 4), "\\x00\\x01\\x1B\\x1F"},
      {"line\r\n", "line\\x0D\\x0A"},
      {"\x7f", "\\x7F"},                                   // DEL
      {"\x80\x9b\xc3\xa9\xff", "\x80\x9b\xc3\xa9\xff"},    // other bytes pass
      {"C:\\x1B", "C:\\x1B"},                              // escaped once is escaped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::EscapeControls(c.in), c.out) << c.in;
    EXPECT_EQ(plat::EscapeControls(c.out), c.out) << c.in;
  }
}

}  // namespace
