// Code page names as users write them, and text recoded as iconv has the
// code pages: a character the target lacks, or a malformed sequence of the
// source, becomes "?" and is counted, on each way a recoder takes (a
// single-byte source's table, UTF-8 to a single-byte target's table or
// copied to UTF-8, iconv a character at a time); targets that keep line ends
// ASCII.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct Counts {
  uint64_t replaced = 99, malformed = 99;
  std::string way;
};

// How the recoder reads its source and, for UTF-8, writes the target.
std::string WayOf(const plat::Recoder& r) {
  using Source = plat::Recoder::Source;
  using Target = plat::Recoder::Target;
  if (r.source == Source::kByteTable) return "bytes";
  if (r.source == Source::kIconv) return "iconv";
  return r.target == Target::kUtf8 ? "utf8" : r.target == Target::kSingleByte ? "utf8 to bytes" : "utf8 to iconv";
}

// Recode's result; RecodeInto, where the recoder offers it, must write the
// same into a buffer of just the room it asks for, and count the same.
std::string Recoded(const std::string& from, const std::string& to, const std::string& in, Counts* counts) {
  plat::Recoder r;
  EXPECT_TRUE(plat::RecoderOpen(&r, from, to)) << from << " -> " << to;
  std::string out;
  plat::Recode(&r, in, &out);
  *counts = {r.replaced, r.malformed, WayOf(r)};
  plat::Recoder into;
  EXPECT_TRUE(plat::RecoderOpen(&into, from, to));
  if (const size_t room = plat::RecodeRoom(into, in.size())) {
    std::vector<char> buffer(room);  // exactly: a write past it is a sanitizer's report
    const size_t n = plat::RecodeInto(&into, in, buffer.data());
    EXPECT_EQ(std::string(buffer.data(), n), out);
    EXPECT_EQ(into.replaced, r.replaced);
    EXPECT_EQ(into.malformed, r.malformed);
  } else {
    EXPECT_EQ(counts->way, "iconv");
  }
  return out;
}

// A character the target lacks and a malformed sequence of the source are
// counted apart. Each malformed sequence is one "?": its longest beginning
// that could still have been a character, as Python's decoders count (the
// outputs below are Python's b.decode(FROM, 'replace') with U+FFFD as "?",
// encoded in code page 437).
TEST(PlatformCodePage, RecodesAndCountsWhatHasNoEquivalentAndWhatIsMalformed) {
  const struct {
    const char* from;
    const char* to;
    std::string in, out;
    uint64_t replaced, malformed;
    std::string way;
  } cases[] = {
      // e acute of 1252 is 82h in 437; the euro sign has no place there;
      // 81h is no character of 1252.
      {"1252", "437", "caf\xE9 \x80""5\x81", "caf\x82 ?5?", 1, 1, "bytes"},
      // 850 and 437 share e acute (82h); O slash (9Dh in 850) is missing in 437.
      {"850", "437", "\x82 \x9D", "\x82 ?", 1, 0, "bytes"},
      // UTF-8 in: whole characters; the euro sign has no equivalent.
      {"UTF-8", "437", "donn\xC3\xA9""es \xE2\x82\xAC \xFF!", "donn\x82""es ? ?!", 1, 1, "utf8 to bytes"},
      // A sequence cut off by the end of the value: one "?".
      {"UTF-8", "437", "Ab\xE2\x82", "Ab?", 0, 1, "utf8 to bytes"},
      {"UTF-8", "437", "\xF0\x90\x80Z", "?Z", 0, 1, "utf8 to bytes"},
      // An overlong form, a surrogate, a code point past 10FFFFh: no
      // beginning of them could have been a character, so one "?" a byte.
      {"UTF-8", "437", "\xE0\x80""A", "??A", 0, 2, "utf8 to bytes"},
      {"UTF-8", "437", "\xED\xA0\x80", "???", 0, 3, "utf8 to bytes"},
      {"UTF-8", "437", "\xF4\x90\x80\x80", "????", 0, 4, "utf8 to bytes"},
      {"UTF-8", "437", "\xC3\xA7""a\xFF\xFE", "\x87""a??", 0, 2, "utf8 to bytes"},
      // Other multi-byte code pages through iconv: a lead byte whose second
      // byte does not fit, and one cut off by the end.
      {"932", "437", "\x81 A", "? A", 0, 1, "iconv"},
      {"932", "437", "A\x81", "A?", 0, 1, "iconv"},
      {"GBK", "437", "\x81\x7F""B", "?\x7F""B", 0, 1, "iconv"},
      // A code page whose decoder holds a letter back until it sees whether
      // a combining mark follows (then the two are one character): the last
      // letter and one before a malformed byte are kept too.
      {"1258", "437", "abc", "abc", 0, 0, "iconv"},
      {"1258", "UTF-8", "a\xEC""b", "\xC3\xA1""b", 0, 0, "iconv"},
      {"1258", "UTF-8", "ba\x81""c", "ba?c", 0, 1, "iconv"},
      // To UTF-8: several bytes a character.
      {"437", "UTF-8", "\x82\xB0", "\xC3\xA9\xE2\x96\x91", 0, 0, "bytes"},
      {"1252", "UTF-8", "caf\xE9 \x80\x81", "caf\xC3\xA9 \xE2\x82\xAC?", 0, 1, "bytes"},
      {"1252", "UTF-8", "\x80\x80\x80", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 0, 0, "bytes"},
      // To a multi-byte code page: Cyrillic A of 1251 is 84h 40h in 932.
      {"1251", "932", "\xC0""b", "\x84\x40""b", 0, 0, "bytes"},
      // UTF-8 to UTF-8: well-formed characters copied, malformed ones "?".
      {"UTF-8", "UTF-8", "a\xC3\xA9\xF0\x9F\x98\x80\xFFz\xE2\x82", "a\xC3\xA9\xF0\x9F\x98\x80?z?", 0, 2, "utf8"},
      // UTF-8 to 1252: the euro sign, and U+0100 that has no place there; to
      // 037, whose letters are not ASCII's.
      {"UTF-8", "1252", "\xE2\x82\xAC\xC4\x80", "\x80?", 1, 0, "utf8 to bytes"},
      {"UTF-8", "CP037", "Ab", "\xC1\x82", 0, 0, "utf8 to bytes"},
      // UTF-8 to a multi-byte code page, a character at a time through iconv.
      {"UTF-8", "932", "\xD0\x90!", "\x84\x40!", 0, 0, "utf8 to iconv"},
      {"437", "437", std::string("a\0b\x1A", 4), std::string("a\0b\x1A", 4), 0, 0, "bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to + ": " + c.in);
    Counts counts;
    EXPECT_EQ(Recoded(c.from, c.to, c.in, &counts), c.out);
    EXPECT_EQ(counts.replaced, c.replaced);
    EXPECT_EQ(counts.malformed, c.malformed);
    EXPECT_EQ(counts.way, c.way);
  }
}

// The ASCII beginning a recoding that keeps ASCII copies as it is: every
// length, the first byte past ASCII at every place; bytes past the text are
// not ASCII, so a scan that strays shows.
TEST(PlatformCodePage, AsciiPrefixStopsAtTheFirstBytePastAscii) {
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t k = 0; k <= n; ++k) {
      for (char high : {'\x80', '\xFF'}) {
        std::string text(n, 'a');
        text += std::string(8, '\xC3');
        if (k < n) text[k] = high;
        ASSERT_EQ(plat::AsciiPrefix(std::string_view(text).substr(0, n)), k) << "n=" << n << " k=" << k;
      }
    }
  }
}

// A text whose bytes past ASCII are marked is recoded as RecodeInto recodes
// it and counted the same: every length up to 64, bytes past ASCII (one
// the target lacks among them) at spread places and in runs; 1252 into
// UTF-8 (longer results) and into 437 (as long), and UTF-8 (the same bytes,
// malformed there) into 437, which is read the other way.
TEST(PlatformCodePage, MarkedBytesPastAsciiRecodedAsTheWholeText) {
  for (const auto& [from, to] : {std::pair{"1252", "UTF-8"}, {"1252", "437"}, {"UTF-8", "437"}}) {
    for (size_t n = 0; n <= 64; ++n) {
      for (size_t every : {1, 3, 17, 64}) {
        std::string text(n + 15, '\xE9');  // read past the text, not recoded
        for (size_t i = 0; i < n; ++i) text[i] = i % every == every / 2 ? (i % 2 ? '\xF8' : '\xE9') : 'a' + char(i % 26);
        uint64_t high = 0;
        for (size_t i = 0; i < n; ++i) high |= uint64_t{uint8_t(text[i]) >= 0x80} << i;
        const std::string_view in(text.data(), n);
        plat::Recoder whole, marked;
        ASSERT_TRUE(plat::RecoderOpen(&whole, from, to));
        ASSERT_TRUE(plat::RecoderOpen(&marked, from, to));
        std::vector<char> a(plat::RecodeRoom(whole, n)), b(plat::RecodeRoom(marked, n));
        const size_t na = plat::RecodeInto(&whole, in, a.data());
        const size_t nb = plat::RecodeMarkedInto(&marked, in, high, b.data());
        SCOPED_TRACE(testing::Message() << from << " -> " << to << " n=" << n << " every=" << every);
        ASSERT_EQ(std::string(b.data(), nb), std::string(a.data(), na));
        ASSERT_EQ(marked.replaced, whole.replaced);
        ASSERT_EQ(marked.malformed, whole.malformed);
      }
    }
  }
}

// DEFAULT.REC's line ends and "?" must stay single ASCII bytes in a target.
TEST(PlatformCodePage, TargetsThatWriteLineEndsAndQuestionMarksAsAscii) {
  for (const char* name : {"437", "850", "1252", "ISO-8859-1", "UTF-8", "932"})
    EXPECT_TRUE(plat::WritesAsciiLineBytes(name)) << name;
  for (const char* name : {"UTF-16", "UTF-16LE", "UTF-32", "UTF-32BE", "UCS-2", "CP037", "klingon"})
    EXPECT_FALSE(plat::WritesAsciiLineBytes(name)) << name;
}

TEST(PlatformCodePage, UnknownNamesAreRefused) {
  plat::Recoder r;
  EXPECT_FALSE(plat::RecoderOpen(&r, "klingon", "437"));
  EXPECT_FALSE(plat::RecoderOpen(&r, "1252", "klingon"));
}

}  // namespace
