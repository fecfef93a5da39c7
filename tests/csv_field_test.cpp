// A value as a CSV field: the quick look for the bytes that need quotes at
// every length and place (the block, word and byte steps of the look), and
// the quoting done where the value stands, against a plain reading of
// RFC 4180.
#include "base/csv_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Quoted(const std::string& v) {
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

TEST(CsvField, QuotedOnlyWhereItHoldsACommaAQuoteOrALineBreak) {
  const struct {
    std::string value, field;
  } cases[] = {
      {"", ""},
      {"plain text; tab\there", "plain text; tab\there"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"lf\nonly", "\"lf\nonly\""},
      {"\xC3\xA9t\xC3\xA9 \\ ; '", "\xC3\xA9t\xC3\xA9 \\ ; '"},
  };
  for (const auto& c : cases) {
    std::string row = "x,";
    AppendCsvField(c.value, &row);
    EXPECT_EQ(row, "x," + c.field) << c.value;
  }
}

TEST(CsvField, EveryLengthAndPlace) {
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t at = 0; at <= n; ++at) {
      for (char special : {',', '"', '\r', '\n', 'a'}) {
        std::string value(n, 'x');
        if (at < n) value[at] = special;
        // A byte next to each special that is none ('+', '!', '\x0C', '\x0B', 0xAC).
        if (at + 1 < n) value[at + 1] = char(special + 1);
        const bool needs = value.find_first_of(",\"\r\n") != std::string::npos;
        SCOPED_TRACE(testing::PrintToString(value));
        ASSERT_EQ(NeedsCsvQuotes(reinterpret_cast<const uint8_t*>(value.data()), n), needs);
        std::string room = value + std::string(CsvFieldRoom(n) - n, '?');
        auto* begin = reinterpret_cast<uint8_t*>(room.data());
        const uint8_t* end = QuoteCsvField(begin, begin + n);
        EXPECT_EQ(room.substr(0, size_t(end - begin)), Quoted(value));
      }
    }
  }
}

}  // namespace
