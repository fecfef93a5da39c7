// The binary field values (I, +, B, O, Y, T, @) as text, and the Visual
// FoxPro null flags: tables of stored bytes with the texts worked out by
// hand (calendar dates from Python's proleptic Gregorian ordinals), and a
// Visual FoxPro table written and read back by python3-dbf.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "table/binary_values.h"
#include "tests/dbf_fixture.h"
#include "tests/python_dbf.h"

namespace {

std::vector<uint8_t> Le(uint64_t v, int bytes) {
  std::vector<uint8_t> b;
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}
std::vector<uint8_t> LeDouble(double d) { return Le(std::bit_cast<uint64_t>(d), 8); }
std::vector<uint8_t> DateTime(uint32_t day, uint32_t ms) {
  std::vector<uint8_t> b = Le(day, 4), t = Le(ms, 4);
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

std::string Integer(const std::vector<uint8_t>& b) {
  char out[kInt32TextMax];
  return std::string(out, FormatInteger32(b.data(), out));
}
std::string Double(const std::vector<uint8_t>& b) {
  char out[kDoubleTextMax];
  return std::string(out, FormatDouble(b.data(), out));
}
std::string Currency(const std::vector<uint8_t>& b) {
  char out[kCurrencyTextMax];
  return std::string(out, FormatCurrency(b.data(), out));
}
// "YYYYMMDD HH:MM:SS", "" for no value, "unreadable".
std::string DateTimeText(const std::vector<uint8_t>& b) {
  CalendarDateTime dt;
  switch (DecodeDateTime(b.data(), &dt)) {
    case DateTimeStatus::kEmpty: return "";
    case DateTimeStatus::kUnreadable: return "unreadable";
    case DateTimeStatus::kValue: break;
  }
  uint8_t date[8];
  char time[8];
  DateDigits(dt, date);
  TimeText(dt, time);
  return std::string(date, date + 8) + " " + std::string(time, 8);
}

TEST(BinaryValues, Integers) {
  const struct {
    uint32_t stored;
    const char* text;
  } cases[] = {
      {0, "0"}, {42, "42"}, {uint32_t(-7), "-7"}, {0x7FFFFFFF, "2147483647"}, {0x80000000, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(Integer(Le(c.stored, 4)), c.text);
}

TEST(BinaryValues, DoublesInTheirShortestText) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double stored;
    const char* text;
  } cases[] = {
      {3.25, "3.25"},
      {-0.1, "-0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {12345.678, "12345.678"},
      {1e21, "1e+21"},
      {-2.5e-10, "-2.5e-10"},
      {5e-324, "5e-324"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
      {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
      {0.0, "0"},
      {-0.0, "0"},
      {inf, ""},
      {-inf, ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Double(LeDouble(c.stored)), c.text) << c.stored;
}

TEST(BinaryValues, CurrencyIsExactWithTwoToFourDecimals) {
  const struct {
    int64_t stored;
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {123456, "12.3456"},
      {123450, "12.345"},
      {123400, "12.34"},
      {120000, "12.00"},
      {10000, "1.00"},
      {1, "0.0001"},
      {-1, "-0.0001"},
      {-5, "-0.0005"},
      {-15000, "-1.50"},
      {-9999, "-0.9999"},
      // Beyond what a double holds exactly.
      {9007199254740993, "900719925474.0993"},
      {std::numeric_limits<int64_t>::max(), "922337203685477.5807"},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency(Le(uint64_t(c.stored), 8)), c.text) << c.stored;
}

TEST(BinaryValues, DateTimesOfJulianDays) {
  const struct {
    uint32_t day, ms;
    const char* text;
  } cases[] = {
      {2440588, 0, "19700101 00:00:00"},
      {2460370, 49507000, "20240229 13:45:07"},
      {2460370, 49507999, "20240229 13:45:07"},  // milliseconds dropped
      {2451604, 86399999, "20000229 23:59:59"},
      {2415080, 3600000, "19000301 01:00:00"},
      {2299161, 0, "15821015 00:00:00"},
      {2299150, 0, "15821004 00:00:00"},  // the Gregorian calendar before its time
      {2488128, 0, "21000228 00:00:00"},
      {2488129, 0, "21000301 00:00:00"},
      {1721426, 0, "00010101 00:00:00"},
      {5373484, 86399999, "99991231 23:59:59"},
      // No value, and values no calendar date of four digits holds.
      {0, 0, ""},
      {0x20202020, 0x20202020, ""},  // blanks
      {0, 1000, "unreadable"},
      {1721425, 0, "unreadable"},
      {5373485, 0, "unreadable"},
      {2440588, 86400000, "unreadable"},
      {2440588, 0xFFFFFFFF, "unreadable"},
      {0xFFFFFFFF, 0, "unreadable"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeText(DateTime(c.day, c.ms)), c.text) << c.day << " " << c.ms;
}

// The null-flag bits follow the field order; a nullable varchar has its
// length bit, then its null bit; the system field itself takes none.
TEST(NullFlags, BitsFollowTheFieldOrder) {
  NullFlagAssigner a;
  const NullFlagBits name = a.Next('C', 0);
  const NullFlagBits note = a.Next('V', kFieldFlagNullable);
  const NullFlagBits age = a.Next('I', kFieldFlagNullable);
  const NullFlagBits code = a.Next('Q', kFieldFlagBinary);
  const NullFlagBits city = a.Next('V', 0);
  const NullFlagBits born = a.Next('D', kFieldFlagNullable);
  const NullFlagBits system = a.Next('0', kFieldFlagSystem | kFieldFlagBinary);
  EXPECT_EQ(name.lengthBit, -1);
  EXPECT_EQ(name.nullBit, -1);
  EXPECT_EQ(note.lengthBit, 0);
  EXPECT_EQ(note.nullBit, 1);
  EXPECT_EQ(age.lengthBit, -1);
  EXPECT_EQ(age.nullBit, 2);
  EXPECT_EQ(code.lengthBit, 3);
  EXPECT_EQ(code.nullBit, -1);
  EXPECT_EQ(city.lengthBit, 4);
  EXPECT_EQ(born.nullBit, 5);
  EXPECT_EQ(system.lengthBit, -1);
  EXPECT_EQ(system.nullBit, -1);
  EXPECT_EQ(a.next, 6);

  // (note null, age 0, code full, city short, born null): bits 1, 4, 5.
  const uint8_t flags[] = {0x32, 0x00};
  EXPECT_TRUE(NullFlagSet(flags, 2, note.nullBit));
  EXPECT_FALSE(NullFlagSet(flags, 2, note.lengthBit));
  EXPECT_FALSE(NullFlagSet(flags, 2, age.nullBit));
  EXPECT_FALSE(NullFlagSet(flags, 2, code.lengthBit));
  EXPECT_TRUE(NullFlagSet(flags, 2, city.lengthBit));
  EXPECT_TRUE(NullFlagSet(flags, 2, born.nullBit));
  EXPECT_FALSE(NullFlagSet(flags, 2, -1));
  EXPECT_FALSE(NullFlagSet(flags, 2, 16));  // beyond the bytes: clear
  const uint8_t high[] = {0x00, 0x80};
  EXPECT_TRUE(NullFlagSet(high, 2, 15));
}

TEST(NullFlags, VarcharLengthFromTheLastByte) {
  const uint8_t value[] = {'a', 'b', 'c', ' ', 3};
  uint8_t length = 99;
  EXPECT_TRUE(VarLength(value, 5, false, &length));
  EXPECT_EQ(length, 5);
  EXPECT_TRUE(VarLength(value, 5, true, &length));
  EXPECT_EQ(length, 3);
  const uint8_t empty[] = {' ', ' ', 0};
  EXPECT_TRUE(VarLength(empty, 3, true, &length));
  EXPECT_EQ(length, 0);
  const uint8_t tooLong[] = {'a', 'b', 3};  // would take its own length byte
  EXPECT_FALSE(VarLength(tooLong, 3, true, &length));
  EXPECT_EQ(length, 0);
  const uint8_t absurd[] = {'a', 200};
  EXPECT_FALSE(VarLength(absurd, 2, true, &length));
}

// A Visual FoxPro table of python3-dbf: each stored value as text, against
// what python3-dbf reads back from it.
TEST(BinaryValues, VisualFoxProTableOfPythonDbf) {
  const std::string dir = dbf::ScratchDir("binary");
  dbf::WriteBytes(dir + "/values.py",
                  [] {
                    const std::string s =
                        "import dbf, datetime\n"
                        "from decimal import Decimal as D\n"
                        "t = dbf.Table('v.dbf', 'i I; b B; y Y; t T', dbf_type='vfp')\n"
                        "t.open(mode=dbf.READ_WRITE)\n"
                        "t.append((42, 3.25, D('12.3456'), datetime.datetime(2024, 2, 29, 13, 45, 7)))\n"
                        "t.append((-7, -0.1, D('-1.5'), datetime.datetime(1970, 1, 1)))\n"
                        "t.append((2147483646, 12345.678, D('922337203685477.5807'),\n"
                        "          datetime.datetime(9999, 12, 31, 23, 59, 59, 999000)))\n"
                        "t.append((-2147483647, -2.5e-10, D('0'), None))\n"
                        "t.close()\n"
                        "def money(d):\n"
                        "    s = format(d.quantize(D('0.0001')), 'f')\n"
                        "    while s[-1] == '0' and len(s.split('.')[1]) > 2: s = s[:-1]\n"
                        "    return s\n"
                        "t.open()\n"
                        "with open('expected.txt', 'w') as out:\n"
                        "    for r in t:\n"
                        "        when = r.t.strftime('%Y%m%d %H:%M:%S') if r.t else ''\n"
                        "        out.write('%d|%r|%s|%s\\n' % (r.i, r.b, money(r.y), when))\n"
                        "t.close()\n";
                    return std::vector<uint8_t>(s.begin(), s.end());
                  }());
  ASSERT_TRUE(pydbf::RunScript(dir, "values.py")) << pydbf::kMissing;
  const std::vector<uint8_t> table = dbf::ReadBytes(dir + "/v.dbf");
  const auto i = dbf::FieldOfRecords(table, "I"), b = dbf::FieldOfRecords(table, "B"),
             y = dbf::FieldOfRecords(table, "Y"), t = dbf::FieldOfRecords(table, "T");
  std::string ours;
  for (size_t r = 0; r < i.size(); ++r)
    ours += Integer(i[r]) + "|" + Double(b[r]) + "|" + Currency(y[r]) + "|" + DateTimeText(t[r]) + "\n";
  const std::vector<uint8_t> expected = dbf::ReadBytes(dir + "/expected.txt");
  dbf::RemoveTree(dir);
  EXPECT_EQ(ours, std::string(expected.begin(), expected.end()));
  EXPECT_EQ(i.size(), 4u);
}

}  // namespace
