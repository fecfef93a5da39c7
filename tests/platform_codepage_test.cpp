// Code page names as users write them, and text recoded through iconv: a
// character the target lacks, or the source holds no valid one at, becomes
// "?" and is counted, whether both code pages hold one byte per character
// (the byte table) or not.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace {

TEST(PlatformCodePage, NamesAsUsersWriteThem) {
  const struct {
    const char* given;
    const char* name;
  } cases[] = {
      {"437", "CP437"},          {"cp850", "CP850"},         {" 1252\r\n", "CP1252"},
      {"ANSI 1252", "CP1252"},   {"windows-1252", "WINDOWS-1252"}, {"88591", "ISO-8859-1"},
      {"ISO-8859-15", "ISO-8859-15"}, {"utf8", "UTF-8"},     {"UTF-8", "UTF-8"},
      {"klingon", ""},           {"", ""},                   {"99999", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::CodePageName(c.given), c.name) << "'" << c.given << "'";
}

std::string Recoded(const std::string& from, const std::string& to, const std::string& in, uint64_t* replaced,
                    bool* byteTable = nullptr) {
  plat::Recoder r;
  EXPECT_TRUE(plat::RecoderOpen(&r, from, to)) << from << " -> " << to;
  std::string out;
  plat::Recode(&r, in, &out);
  *replaced = r.replaced;
  if (byteTable) *byteTable = r.byteTable;
  plat::RecoderClose(&r);
  return out;
}

TEST(PlatformCodePage, RecodesAndCountsWhatHasNoEquivalent) {
  const struct {
    const char* from;
    const char* to;
    std::string in, out;
    uint64_t replaced;
    bool byteTable;
  } cases[] = {
      // e acute of 1252 is 82h in 437; the euro sign has no place there.
      {"1252", "437", "caf\xE9 \x80""5", "caf\x82 ?5", 1, true},
      // 850 and 437 share e acute (82h); O slash (9Dh in 850) is missing in 437.
      {"850", "437", "\x82 \x9D", "\x82 ?", 1, true},
      // UTF-8 in: whole characters, an invalid byte alone becomes "?".
      {"UTF-8", "437", "donn\xC3\xA9""es \xE2\x82\xAC \xFF!", "donn\x82""es ? ?!", 2, false},
      // To UTF-8: several bytes a character.
      {"437", "UTF-8", "\x82\xB0", "\xC3\xA9\xE2\x96\x91", 0, false},
      {"437", "437", std::string("a\0b\x1A", 4), std::string("a\0b\x1A", 4), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    uint64_t replaced = 99;
    bool byteTable = false;
    EXPECT_EQ(Recoded(c.from, c.to, c.in, &replaced, &byteTable), c.out);
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(byteTable, c.byteTable);
  }
}

TEST(PlatformCodePage, UnknownNamesAreRefused) {
  plat::Recoder r;
  EXPECT_FALSE(plat::RecoderOpen(&r, "klingon", "437"));
  EXPECT_FALSE(plat::RecoderOpen(&r, "1252", "klingon"));
}

}  // namespace
