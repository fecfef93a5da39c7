#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

using plat::Utf8Result;

TEST(PlatformUtf8, OneCharacterAtTheFront) {
  struct Case {
    std::string bytes;
    Utf8Result result;
    size_t length;
    uint32_t codePoint;  // of a character
  };
  const Case cases[] = {
      {"Az", Utf8Result::kChar, 1, 'A'},
      {"\xc3\xa9z", Utf8Result::kChar, 2, 0xE9},
      {"\xe2\x95\x94", Utf8Result::kChar, 3, 0x2554},
      {"\xf0\x9f\x98\x80", Utf8Result::kChar, 4, 0x1F600},
      {"\xf4\x8f\xbf\xbf", Utf8Result::kChar, 4, 0x10FFFF},
      {"\x80", Utf8Result::kInvalid, 1, 0},              // a stray continuation byte
      {"\xc0\xaf", Utf8Result::kInvalid, 1, 0},          // overlong lead
      {"\xe0\x80\x80", Utf8Result::kInvalid, 1, 0},      // overlong
      {"\xed\xa0\x80", Utf8Result::kInvalid, 1, 0},      // surrogate
      {"\xf4\x90\x80\x80", Utf8Result::kInvalid, 1, 0},  // past 10FFFFh
      {"\xf5\x80", Utf8Result::kInvalid, 1, 0},
      {"\xe2\x95x", Utf8Result::kInvalid, 2, 0},  // cut by an ASCII byte: it is read afresh
      {"\xe2\x95", Utf8Result::kIncomplete, 2, 0},
      {"\xf0\x9f\x98", Utf8Result::kIncomplete, 3, 0},
      {"", Utf8Result::kIncomplete, 0, 0},
  };
  for (const Case& c : cases) {
    const plat::Utf8Char u = plat::DecodeUtf8(c.bytes);
    EXPECT_EQ(u.result, c.result) << testing::PrintToString(c.bytes);
    EXPECT_EQ(u.length, c.length) << testing::PrintToString(c.bytes);
    if (c.result == Utf8Result::kChar) {
      EXPECT_EQ(u.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
    }
  }
}

}  // namespace
