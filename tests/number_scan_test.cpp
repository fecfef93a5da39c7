// ScanNumber: a number's characters and whether they are plain, against a
// byte-by-byte reading, for texts of every shape placed right and left in
// fields of every width up to 16.
#include <gtest/gtest.h>

#include <string>

#include "base/number_scan.h"

namespace {

struct Expected {
  size_t start = 0, end = 0;
  bool plain = false;
};

// An optional sign, then only digits and at most one point, one digit at least.
Expected ByteByByte(const std::string& field) {
  Expected e;
  e.end = field.find_last_not_of(' ') + 1;
  if (e.end == 0) return e;
  e.start = field.find_first_not_of(' ');
  size_t i = e.start, digits = 0, points = 0;
  if (field[i] == '+' || field[i] == '-') ++i;
  for (; i < e.end; ++i) {
    if (field[i] >= '0' && field[i] <= '9')
      ++digits;
    else if (field[i] == '.')
      ++points;
    else
      return e;
  }
  e.plain = digits > 0 && points <= 1;
  return e;
}

TEST(NumberScan, AgreesWithAByteByByteReading) {
  const char* texts[] = {"", "0", "7", "12.50", "-1", "+.5", "5.", "-", ".", "+-1", "1-", "1.2.3", "1 2",
                         "1e5", "1E-3", "***", "9/", ":1", "0012", "-0.0", "1234567890123456"};
  for (size_t width = 1; width <= 16; ++width) {
    for (const char* t : texts) {
      const std::string text = t;
      if (text.size() > width) continue;
      for (bool right : {true, false}) {
        const std::string pad(width - text.size(), ' ');
        std::string field = right ? pad + text : text + pad;
        // Bytes past the field are digits: a scan that strays shows.
        std::string stored = field + std::string(16, '5');
        const NumberScan n = ScanNumber(reinterpret_cast<const uint8_t*>(stored.data()), width);
        if (!n.scanned) GTEST_SKIP() << "no 16-byte compares in this build";
        const Expected e = ByteByByte(field);
        SCOPED_TRACE("'" + field + "'");
        EXPECT_EQ(n.start == n.end, e.start == e.end);
        if (e.start == e.end) continue;
        EXPECT_EQ(n.start, e.start);
        EXPECT_EQ(n.end, e.end);
        EXPECT_EQ(n.plain, e.plain);
      }
    }
  }
}

}  // namespace
