// The heap budget, the country call, the speaker and the code page 437
// glyph table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"

namespace {

class PlatformServices : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessReset(); }
};

TEST_F(PlatformServices, HeapBudgetCapsWhatIsHandedOut) {
  EXPECT_EQ(plat::MaxAvail(), SIZE_MAX);
  size_t base = plat::HeapInUse();
  plat::SetHeapBudget(base + 100);
  EXPECT_EQ(plat::MaxAvail(), 100u);
  EXPECT_EQ(plat::GetMem(101), nullptr);
  void* a = plat::GetMem(60);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(plat::HeapInUse(), base + 60);
  EXPECT_EQ(plat::MaxAvail(), 40u);
  EXPECT_EQ(plat::GetMem(41), nullptr);
  void* b = plat::GetMem(40);  // exactly what is left
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(plat::MaxAvail(), 0u);
  plat::FreeMem(a, 60);
  EXPECT_EQ(plat::MaxAvail(), 60u);
  plat::SetHeapBudget(base);  // a budget below what is out: nothing more
  EXPECT_EQ(plat::MaxAvail(), 0u);
  plat::FreeMem(b, 40);
  EXPECT_EQ(plat::HeapInUse(), base);
  // What a container holds is counted against the same budget.
  plat::SetHeapBudget(base + 100);
  plat::TakeMem(70);
  EXPECT_EQ(plat::HeapInUse(), base + 70);
  EXPECT_EQ(plat::MaxAvail(), 30u);
  EXPECT_EQ(plat::GetMem(31), nullptr);
  plat::GiveBackMem(70);
  EXPECT_EQ(plat::HeapInUse(), base);
  plat::SetHeapBudget(base + 1);
  plat::HeadlessReset();
  EXPECT_EQ(plat::MaxAvail(), SIZE_MAX);
}

TEST_F(PlatformServices, CountryCodeFromTheLocaleTerritory) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool ok;
    int code;
  };
  const Case cases[] = {
      {"en_GB.UTF-8", "", "", true, 44},
      {"", "it_IT.UTF-8", "", true, 39},
      {"", "", "fr_FR", true, 33},
      {"", "", "de_DE.ISO-8859-1@euro", true, 49},
      {"", "", "es_ES.UTF-8", true, 34},
      {"", "", "en_US.UTF-8", true, 1},
      {"de_CH.UTF-8", "", "", true, 41},
      {"nl_NL", "", "", true, 31},
      {"", "", "xx_ZZ.UTF-8", true, 1},        // unknown territory: the default
      {"de_DE", "fr_FR", "it_IT", true, 49},   // LC_ALL first
      {"", "fr_FR", "it_IT", true, 33},        // then LC_CTYPE
      {"C", "fr_FR", "", false, 0},            // the first one set decides
      {"", "POSIX", "", false, 0},
      {"", "", "C.UTF-8", false, 0},
      {"", "", "", false, 0},
  };
  for (const Case& c : cases) {
    plat::SetEnv("LC_ALL", c.lcAll);
    plat::SetEnv("LC_CTYPE", c.lcCtype);
    plat::SetEnv("LANG", c.lang);
    int code = -1;
    std::string what = std::string(c.lcAll) + "|" + c.lcCtype + "|" + c.lang;
    EXPECT_EQ(plat::DosCountryCode(&code), c.ok) << what;
    if (c.ok) {
      EXPECT_EQ(code, c.code) << what;
    }
  }
}

TEST_F(PlatformServices, SpeakerRingsOncePerToneStart) {
  plat::SoundOn(440);
  plat::SoundOn(880);  // a new pitch without a stop
  EXPECT_EQ(plat::BellCount(), 1);
  plat::SoundOff();
  plat::SoundOff();
  plat::SoundOn(440);
  EXPECT_EQ(plat::BellCount(), 2);
  plat::Write("\a\a");
  EXPECT_EQ(plat::BellCount(), 4);
  plat::HeadlessReset();
  EXPECT_EQ(plat::BellCount(), 0);
}

uint32_t DecodeOne(const std::string& s) {
  auto b = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return 0xFFFFFFFF;
}

TEST_F(PlatformServices, CodePage437GlyphsRoundTrip) {
  std::vector<uint32_t> seen;
  for (int b = 1; b < 255; ++b) {
    std::string g = plat::Cp437ToUtf8(uint8_t(b));
    uint32_t cp = DecodeOne(g);
    ASSERT_NE(cp, 0xFFFFFFFFu) << b;
    if (b < 0x20 || b == 0x7F) {
      EXPECT_GE(cp, 0x80u) << b;  // a symbol, never the control code
    }
    EXPECT_EQ(plat::UnicodeToCp437(cp), b) << b << " " << g;
    for (uint32_t other : seen) EXPECT_NE(cp, other) << b;  // every glyph its own
    seen.push_back(cp);
  }
  EXPECT_STREQ(plat::Cp437ToUtf8(0x00), " ");
  EXPECT_STREQ(plat::Cp437ToUtf8(0xFF), " ");
  const std::pair<int, const char*> spots[] = {
      {0x01, "☺"}, {0x10, "►"}, {0x11, "◄"}, {0x18, "↑"}, {0x19, "↓"}, {0x1E, "▲"}, {0x1F, "▼"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0xB0, "░"}, {0xB3, "│"}, {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"},
      {0xDF, "▀"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"},
  };
  for (auto [b, g] : spots) EXPECT_STREQ(plat::Cp437ToUtf8(uint8_t(b)), g) << b;
  // ASCII (controls included) is itself; no glyph: -1; look-alikes map too.
  EXPECT_EQ(plat::UnicodeToCp437(0x0D), 0x0D);
  EXPECT_EQ(plat::UnicodeToCp437('A'), 'A');
  EXPECT_EQ(plat::UnicodeToCp437(0x20AC), -1);  // euro sign
  EXPECT_EQ(plat::UnicodeToCp437(0x00C0), -1);  // A with grave
  EXPECT_EQ(plat::UnicodeToCp437(0x00A0), 0xFF);
  EXPECT_EQ(plat::UnicodeToCp437(0x03B2), 0xE1);  // Greek beta for sharp s
}

TEST_F(PlatformServices, FileNamesAsTheScreenShowsThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.dbf", "plain.dbf"},
      {"donn\xC3\xA9" "es.dbf", "donn\x82" "es.dbf"},  // é
      {"\xE2\x94\x82\xE2\x96\x88", "\xB3\xDB"},        // box and block glyphs
      {"\xE2\x82\xAC", "?"},                            // the euro sign has no glyph
      {"\xF0\x9F\x98\x80.dbf", "?.dbf"},               // nor has a 4-byte emoji
      {"x\xFFy", "x?y"},                                 // not UTF-8
      {"\x80\xBF", "??"},                                // stray continuation bytes
      {"\xC0\x80", "??"},                                // overlong NUL
      {"\xE0\x80\xAF", "???"},                           // overlong slash
      {"\xED\xA0\x80", "???"},                           // a surrogate
      {"\xF4\x90\x80\x80", "????"},                      // past 10FFFFh
      {"ab\xE2\x98", "ab??"},                            // cut off at the end
      {"\xC3(", "?("},                                   // cut off by an ASCII byte
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(plat::NameForScreen(name), shown) << name;
}

TEST_F(PlatformServices, ScreenRowsAsPictures) {
  uint8_t* m = plat::ScreenMemory();
  const uint8_t row[] = {0xC9, 0xCD, 0xCD, 0xBB, ' ', 0x00, 'a', 0xFF, ' '};
  for (size_t i = 0; i < sizeof row; ++i) {
    m[plat::CellOffset(int(i) + 1, 3)] = row[i];
    m[plat::CellOffset(int(i) + 1, 3) + 1] = uint8_t(0x1F + i);
  }
  EXPECT_EQ(plat::ScreenRow(3), "╔══╗  a");  // trailing blanks (FFh too) cut
  EXPECT_EQ(plat::ScreenRowRaw(3).substr(0, 9), std::string(reinterpret_cast<const char*>(row), 9));
  EXPECT_EQ(plat::AttrRow(3).substr(0, 20), "1F202122232425262707");
  EXPECT_EQ(plat::CellChar(1, 3), 0xC9);
  EXPECT_EQ(plat::CellAttr(9, 3), 0x27);
  EXPECT_EQ(plat::CellChar(81, 3), 0);  // outside: nothing
  EXPECT_EQ(plat::ScreenRow(0), "");
}

}  // namespace
