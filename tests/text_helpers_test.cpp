#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/text_helpers.h"
#include "platform/backend.h"
#include "runtime/country.h"
#include "runtime/country_text.h"

namespace {

Text Bytes(std::initializer_list<uint8_t> bytes) {
  Text t;
  for (uint8_t b : bytes) t.Add(b);
  return t;
}

TEST(TextTrim, BlanksOnlyAtTheirEnd) {
  struct Case {
    const char* in;
    const char* trim;
    const char* ltrim;
  };
  const Case cases[] = {
      {"  AB  ", "  AB", "AB  "},
      {"   ", "", ""},
      {"", "", ""},
      {"A B", "A B", "A B"},
      {"\tA\t", "\tA\t", "\tA\t"},  // a tab is not a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(Text(c.in)), c.trim) << '"' << c.in << '"';
    EXPECT_EQ(LTrim(Text(c.in)), c.ltrim) << '"' << c.in << '"';
  }
  Text withNul = Bytes({'A', 0, ' '});
  EXPECT_EQ(Trim(withNul), Bytes({'A', 0}));
  EXPECT_EQ(LTrim(Bytes({0, 'A'})), Bytes({0, 'A'}));
}

TEST(TextSpace, CountsClampedToZeroAnd255) {
  struct Case {
    int n;
    int len;
  };
  const Case cases[] = {{0, 0}, {-5, 0}, {-32768, 0}, {1, 1}, {80, 80}, {255, 255}, {300, 255}, {32767, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(Space(c.n), Text(std::string(c.len, ' '))) << c.n;
    EXPECT_EQ(Replicate('*', c.n), Text(std::string(c.len, '*'))) << c.n;
  }
  EXPECT_EQ(Replicate('*', 3), "***");
  EXPECT_EQ(Replicate(0xCD, 2), Bytes({0xCD, 0xCD}));
}

TEST(TextNumToStr, RightAlignedNeverCut) {
  struct Case {
    int32_t value;
    uint8_t width;
    const char* out;
  };
  const Case cases[] = {
      {42, 5, "   42"},       {-7, 0, "-7"},          {123456, 3, "123456"},
      {0, 0, "0"},            {0, 3, "  0"},          {-42, 4, " -42"},
      {210, 3, "210"},        {1101, 3, "1101"},      {-2147483647 - 1, 0, "-2147483648"},
      {2147483647, 12, "  2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumToStr(c.value, c.width), c.out) << c.value << "/" << int(c.width);
  EXPECT_EQ(NumToStr(5, 255).size(), 255);
  EXPECT_EQ(NumToStr(5, 255)[254], '5');
}

TEST(TextUpCase, LettersAndEightAccentedLetters) {
  struct Case {
    uint8_t in, out;
  };
  const Case cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'Z', 'Z'}, {'5', '5'}, {'{', '{'}, {'`', '`'},
      {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0xA4, 0xA5}, {0x82, 0x90}, {0x86, 0x8F},
      {0x87, 0x80}, {0x91, 0x92}, {0xA5, 0xA5}, {0x9A, 0x9A}, {0xE1, 0xE1}, {0x85, 0x85},
      {0, 0},     {0xFF, 0xFF},
  };
  for (const Case& c : cases) EXPECT_EQ(UpCase(c.in), c.out) << std::hex << int(c.in);
}

class TextUpper : public ::testing::Test {
 protected:
  void TearDown() override { ApplyCountryCode(0); }
};

TEST_F(TextUpper, SharpSBecomesSSOnlyInGermanStyle) {
  const Text strasse = Bytes({'s', 't', 'r', 'a', 0xE1, 'e'});
  for (int code : {0, 44, 39, 33, 34}) {
    ApplyCountryCode(code);
    EXPECT_EQ(Upper(strasse), Bytes({'S', 'T', 'R', 'A', 0xE1, 'E'})) << code;
  }
  ApplyCountryCode(49);
  EXPECT_EQ(Upper(strasse), "STRASSE");
  EXPECT_EQ(Upper(Bytes({0xE1, 0xE1, 0x84})), Bytes({'S', 'S', 'S', 'S', 0x8E}));
  EXPECT_EQ(Upper(Text("")), "");
}

TEST_F(TextUpper, GrowthIsCutAt255) {
  ApplyCountryCode(49);
  Text t(std::string(254, 'a'));
  t.Add(0xE1);
  Text u = Upper(t);
  EXPECT_EQ(u.size(), 255);
  EXPECT_EQ(u[253], 'A');
  EXPECT_EQ(u[254], 'S');

  Text all;
  for (int i = 0; i < 200; ++i) all.Add(0xE1);
  EXPECT_EQ(Upper(all), Text(std::string(255, 'S')));
}

TEST(TextCharCount, CountsAndNthPositions) {
  const Text s(";A;B;");
  EXPECT_EQ(CharCount(';', s), 3);
  EXPECT_EQ(CharCount('A', s), 1);
  EXPECT_EQ(CharCount('x', s), 0);
  EXPECT_EQ(CharCount(';', Text("")), 0);

  struct Case {
    uint8_t n;
    uint8_t pos;
  };
  const Case cases[] = {{1, 1}, {2, 3}, {3, 5}, {4, 0}, {0, 0}, {255, 0}};
  for (const Case& c : cases) EXPECT_EQ(NthCharPos(c.n, ';', s), c.pos) << int(c.n);
  EXPECT_EQ(NthCharPos(1, ';', Text("")), 0);
  EXPECT_EQ(NthCharPos(1, 'B', s), 4);

  Text full(std::string(255, ';'));
  EXPECT_EQ(CharCount(';', full), 255);
  EXPECT_EQ(NthCharPos(255, ';', full), 255);
}

class TextStrToInt : public ::testing::Test {
 protected:
  void TearDown() override { ApplyCountryCode(0); }
  struct Case {
    const char* in;
    int16_t out;
  };
  void Check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(StrToInt(Text(c.in)), c.out) << '"' << c.in << '"';
  }
};

TEST_F(TextStrToInt, WithDecimalPoint) {
  ApplyCountryCode(0);
  Check({
      {" +1,234", 1234}, {"$12", 12},        {"12 34", 12},         {"12abc", 12},
      {"-5", -5},        {"1-2", 0},         {"40000", 32767},      {"-40000", -32768},
      {"", 0},           {"   ", 0},         {"+", 0},              {"-", 0},
      {"--5", 0},        {"abc", 0},         {"  + 7", 7},          {"1.5", 1},
      {"$$12", 0},       {"1$2", 12},        {"32767", 32767},      {"-32768", -32768},
      {"2147483647", 32767}, {"-2147483648", -32768}, {"2147483648", 0},
      {"99999999999", 0}, {"007", 7},        {"++3", 0},            {"\t5", 0},
  });
}

TEST_F(TextStrToInt, WithDecimalComma) {
  ApplyCountryCode(49);
  Check({{"1.234", 1234}, {"1,234", 1}, {" +2.000.000", 32767}, {"$1.5", 15}});
}

class TextFileExists : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    plat::HeadlessReset();
    dir = std::filesystem::temp_directory_path() /
          ("karvelo_fe_" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "SUB");
    std::ofstream(dir / "customer.dbf") << "x";
    std::ofstream(dir / ".hidden") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  Text In(const std::string& name) const { return Text((dir / name).string()); }
};

TEST_F(TextFileExists, FilesWildcardsAndNotDirectories) {
  struct Case {
    std::string name;
    bool exists;
  };
  const Case cases[] = {
      {"customer.dbf", true}, {"CUSTOMER.DBF", true}, {".hidden", true}, {"*.DBF", true},
      {"cust????.dbf", true}, {"*.NDX", false},       {"missing.dbf", false},
      {"SUB", false},         {"nodir/customer.dbf", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(In(c.name)), c.exists) << c.name;
  EXPECT_FALSE(FileExists(Text("")));
  EXPECT_TRUE(std::filesystem::exists(dir / "customer.dbf"));  // nothing changed on disk
}

}  // namespace
