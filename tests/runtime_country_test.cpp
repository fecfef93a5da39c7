#include <gtest/gtest.h>

#include <string>

#include "platform/backend.h"
#include "runtime/country.h"

namespace {

class RuntimeCountry : public ::testing::Test {
 protected:
  void SetUp() override { plat::HeadlessReset(); }
  void TearDown() override { ApplyCountryCode(0); }

  // The operating system's country: a locale with a territory, or the C
  // locale, for which the country call fails.
  static void OsLocale(const char* locale) {
    plat::SetEnv("LC_ALL", locale);
    plat::SetEnv("LC_CTYPE", locale);
    plat::SetEnv("LANG", locale);
  }
};

TEST_F(RuntimeCountry, StyleTableByCode) {
  struct Case {
    int code;
    uint8_t style;
    char point, separator;
  };
  const Case cases[] = {
      {44, 2, '.', ','}, {39, 3, ',', '.'}, {33, 4, ',', '.'}, {49, 5, ',', '.'},
      {34, 6, ',', '.'}, {1, 0, '.', ','},  {0, 0, '.', ','},  {4, 0, '.', ','},
      {-49, 0, '.', ','}, {61, 0, '.', ','},
  };
  for (const Case& c : cases) {
    ApplyCountryCode(c.code);
    EXPECT_EQ(CountryStyle, c.style) << c.code;
    EXPECT_EQ(DateFormat, c.style) << c.code;
    EXPECT_EQ(DecimalPoint, c.point) << c.code;
    EXPECT_EQ(ThousandsSeparator, c.separator) << c.code;
  }
}

TEST_F(RuntimeCountry, CountryVariableReadsThreeCharacters) {
  struct Case {
    const char* value;
    uint8_t style;
  };
  // The operating system says United Kingdom; every non-empty value replaces it.
  const Case cases[] = {
      {"049", 5},  {"49", 5},   {"0049", 0}, {"49,850", 0}, {"4 9", 5},  {" 49 ", 5},
      {"39", 3},   {"033", 4},  {"34", 6},   {"44", 2},     {"+49", 5},  {"$31", 5},
      {"$2C", 2},  {"0", 0},    {"abc", 0},  {",", 0},      {"-44", 0},  {"449", 0},
      {"00039", 0},
  };
  for (const Case& c : cases) {
    OsLocale("en_GB.UTF-8");
    plat::SetEnv("COUNTRY", c.value);
    DetectCountry();
    EXPECT_EQ(CountryStyle, c.style) << "COUNTRY=" << c.value;
    EXPECT_EQ(DateFormat, c.style) << "COUNTRY=" << c.value;
  }
}

TEST_F(RuntimeCountry, OperatingSystemCodeWithoutTheVariable) {
  OsLocale("de_DE.UTF-8");
  plat::SetEnv("COUNTRY", "");
  DetectCountry();
  EXPECT_EQ(CountryStyle, 5);
  EXPECT_EQ(DecimalPoint, ',');
  EXPECT_EQ(ThousandsSeparator, '.');

  OsLocale("en_GB.UTF-8");
  DetectCountry();
  EXPECT_EQ(CountryStyle, 2);
  EXPECT_EQ(DecimalPoint, '.');

  OsLocale("C");  // the country call fails
  DetectCountry();
  EXPECT_EQ(CountryStyle, 0);
  EXPECT_EQ(DecimalPoint, '.');
  EXPECT_EQ(ThousandsSeparator, ',');

  plat::SetEnv("COUNTRY", "34");
  DetectCountry();
  EXPECT_EQ(CountryStyle, 6);
}

}  // namespace
