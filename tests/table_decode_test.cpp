// Decoding stored field texts: integers, reals, the 6-byte real, dates,
// logicals, and the blank record.
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "table/decode.h"
#include "tests/table_test_support.h"

namespace {

using tabletest::TableTest;

// Returns the parsed number and, through ok, the parser's verdict. The result starts at 12345, so
// a case that expects 0 passes just when ParseDbfInteger has really stored a zero, on failure as
// well as on success.
int32_t Int(const std::string& s, bool* ok = nullptr) {
  int32_t v = 12345;
  bool r = ParseDbfInteger(reinterpret_cast<const uint8_t*>(s.data()), s.size(), &v);
  if (ok) *ok = r;
  return v;
}

// Works as Int does for reals: the 12345 start value shows up in the comparison if ParseDbfReal
// returns without storing a result.
double Real(const std::string& s, bool* ok = nullptr) {
  double v = 12345;
  bool r = ParseDbfReal(reinterpret_cast<const uint8_t*>(s.data()), s.size(), &v);
  if (ok) *ok = r;
  return v;
}

// Leading blanks are skipped, but a trailing blank, a lone sign or a lone $ makes the whole text
// fail with value 0. Decimal text must fit a signed 32-bit integer, while hex may use all 32 bits:
// $FFFFFFFF gives -1 and $100000000 fails. Leading zeros don't count towards overflow, so a long
// run of zeros before 1 still gives 1.
TEST(DbfInteger, DecimalAndHexToTheEndElseZero) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"42", true, 42},          {"   42", true, 42},        {"-17", true, -17},
      {"+5", true, 5},           {"0000", true, 0},         {"$FF", true, 255},
      {"  $ff", true, 255},      {"$7FFFFFFF", true, 2147483647}, {"$FFFFFFFF", true, -1},
      {"-$10", true, -16},       {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},  {"$100000000", false, 0},  {"99999999999999999999", false, 0},
      {"", false, 0},            {"     ", false, 0},       {"42 ", false, 0},
      {"4 2", false, 0},         {"4x2", false, 0},         {"+", false, 0},
      {"$", false, 0},           {"- 5", false, 0},         {"$G1", false, 0},
      {"1.5", false, 0},         {"*****", false, 0},
      {"00000000000000000001", true, 1},  {"-0000000002147483648", true, -2147483647 - 1},
      {"0000000002147483648", false, 0},  {"18446744073709551617", false, 0},
      {"                 -17", true, -17}, {"        $1F", true, 31},   {"                ", false, 0},
      // Bytes just outside the digits, and ones whose high bits are set.
      {"12:", false, 0},         {"1/2", false, 0},         {"9\xCA" "9", false, 0},
      {"\xFF" "1", false, 0},     {"12345678", true, 12345678}, {"123456789", true, 123456789},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok;
    EXPECT_EQ(Int(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
}

// A point needs digits on both sides and an exponent needs at least one digit, so "12.", ".5" and
// "1e" all fail. As with integers, blanks may lead but not trail, and a failed text gives 0.
TEST(DbfReal, SignDigitsPointExponentToTheEndElseZero) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"  12.50", true, 12.5}, {"12.50 ", false, 0},   {"-0.5", true, -0.5},  {"+7", true, 7},
      {"1e3", true, 1000},     {"-2.5E-2", true, -0.025}, {"1.5e+2", true, 150}, {"007.25", true, 7.25},
      {"12.", false, 0},       {".5", false, 0},       {"1e", false, 0},      {"1e+", false, 0},
      {"", false, 0},          {"      ", false, 0},   {"1,5", false, 0},     {"--1", false, 0},
      {"*******", false, 0},   {"1.2.3", false, 0},    {"1 e3", false, 0},
      {"        12.5", true, 12.5}, {"               1e2", true, 100}, {"                 ", false, 0},
      {"12.5:", false, 0},     {"1/2", false, 0},      {"9.\xCA" "5", false, 0}, {"\xFA" "12.5", false, 0},
      {"12345678.87654321", true, 12345678.87654321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok;
    // This comparison tolerates a few units in the last place; exact bits are the business of the
    // next test.
    EXPECT_DOUBLE_EQ(Real(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
}

// Every stored real decodes to the very double the standard library reads
// from the same digits: long mantissas, many places, zeros with a sign,
// widths at the limits and wider (numeric fields of any width).
TEST(DbfReal, SameBitsAsTheStandardConversion) {
  // A fixed seed makes each run generate the same texts, so a failure can be repeated. It must not
  // be zero, because the shifts and xors in next would then return zero forever.
  uint64_t h = 0x9E3779B97F4A7C15u;
  auto next = [&h]() { h ^= h << 13; h ^= h >> 7; h ^= h << 17; return h; };
  // Takes the number twice: text goes to the parser under test, plain to from_chars, which accepts
  // neither leading blanks nor a plus sign. A failed ASSERT leaves this lambda, not the whole
  // test.
  auto check = [](const std::string& text, const std::string& plain) {
    SCOPED_TRACE(text);
    double want = 0;
    ASSERT_EQ(std::from_chars(plain.data(), plain.data() + plain.size(), want).ec, std::errc());
    bool ok = false;
    const double got = Real(text, &ok);
    EXPECT_TRUE(ok);
    // Compares bytes because == treats -0.0 and 0.0 as equal, and a lost sign on "-0" would go
    // unnoticed.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " " << want;
  };
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it shows whether ties round to
  // even. The longer mantissas hold more digits than a double can keep.
  for (const char* t : {"-0", "-0.00", "0.0", "9007199254740993", "9007199254740992.5", "0.000000000000000001",
                        "12345678901234567890", "1234567890.123456789", "-99999999999999.999",
                        "123456789012345678901234567890.5", "-0.000000000000000000000000000123", "1.5E+300"})
    check(t, t[0] == '+' ? t + 1 : t);
  for (int k = 0; k < 20000; ++k) {
    const uint64_t r = next();
    const int width = 1 + static_cast<int>(r % 40);
    // places is at most width - 1, which leaves a digit before the point, as the parser demands.
    // With width 5, places 2 and digits 12345 the text becomes 123.45.
    const int places = static_cast<int>((r >> 8) % static_cast<uint64_t>(width));
    std::string digits;
    for (int d = 0; d < width; ++d) digits += static_cast<char>('0' + next() % 10);
    std::string plain = (r >> 16) & 1 ? "-" : "";
    plain += places > 0 ? digits.substr(0, digits.size() - places) + "." + digits.substr(digits.size() - places)
                        : digits;
    // From here on text gains decoration that plain must not have: first the plus sign, then the
    // blanks, so that the blanks stand before the sign.
    std::string text = plain;
    // A plus is added just to unsigned numbers, since two signs in a row are rejected.
    if (((r >> 17) & 1) && plain[0] != '-') text = "+" + text;
    while (text.size() < 20 && ((r >> 18) & 1)) text = " " + text;
    check(text, plain);
  }
}

std::vector<uint8_t> Encoded(double v) {
  // The 0xEE filler exposes a byte that EncodeReal48 leaves unwritten; zeros would hide it, as
  // many expected bytes are zero.
  std::vector<uint8_t> out(6, 0xEE);
  EncodeReal48(v, out.data());
  return out;
}

// Byte 0 is the power of two plus 128, for a mantissa from 0.5 up to 1. The mantissa follows, low
// byte first, without its leading 1 bit, whose place in the last byte holds the sign. Thus 12.5 =
// 0.78125 x 2^4 gives 0x84, and 0.78125 - 0.5 = 0.28125, times 256, gives 0x48. For -3.0 = -0.75 x
// 2^2 the last byte is 0x40 plus 0x80.
TEST(DbfReal48, KnownBytePatterns) {
  using B = std::vector<uint8_t>;
  struct Case {
    double value;
    B bytes;
  } cases[] = {
      {1.0, B{0x81, 0, 0, 0, 0, 0}},
      {12.5, B{0x84, 0, 0, 0, 0, 0x48}},
      {-0.5, B{0x80, 0, 0, 0, 0, 0x80}},
      {0.0, B{0, 0, 0, 0, 0, 0}},
      {2.0, B{0x82, 0, 0, 0, 0, 0}},
      {-3.0, B{0x82, 0, 0, 0, 0, 0xC0}},
      {0.1, B{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},  // 1.6 x 2^-4, last bit rounded up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Encoded(c.value), c.bytes);
    EXPECT_NEAR(DecodeReal48(c.bytes.data()), c.value, 1e-12);
  }
}

TEST(DbfReal48, RoundTripsRoundingAndRange) {
  for (double v : {123456.78, -98765.4321, 1e-30, 3.0e37, 0.015625, 999999999.99}) {
    SCOPED_TRACE(v);
    // Rounding to 40 bits costs a relative error of at most 2^-40, about 9.1e-13, so 1e-11 leaves
    // room at any magnitude in the list.
    EXPECT_NEAR(DecodeReal48(Encoded(v).data()), v, std::fabs(v) * 1e-11);
  }
  // Just below 2, the mantissa rounds up into the next exponent.
  EXPECT_EQ(Encoded(std::nextafter(2.0, 0.0)), (std::vector<uint8_t>{0x82, 0, 0, 0, 0, 0}));
  // Outside the format's range there is no 6-byte form: zero.
  for (double v : {1e39, -1e39, 1e-40, double(INFINITY), double(NAN)}) EXPECT_EQ(Encoded(v), std::vector<uint8_t>(6, 0)) << v;
  // The smallest and the largest exponents.
  EXPECT_EQ(Encoded(std::ldexp(1.0, -128))[0], 1);
  // 1.5 x 2^126 is 0.75 x 2^127, and 127 + 128 = 255 is the highest value the exponent byte can
  // hold.
  EXPECT_EQ(Encoded(std::ldexp(1.5, 126))[0], 255);
}

// The format's definition written with the C library: the mantissa rounded
// to 40 bits by nearbyint, the exponent from frexp. The encoder must give
// these very bytes for every double.
std::vector<uint8_t> ByDefinition(double value) {
  // Six zero bytes stand for zero and also for whatever has no 6-byte form, so the early returns
  // hand this back untouched. Negative zero leaves here too and loses its sign.
  std::vector<uint8_t> out(6, 0);
  if (!std::isfinite(value) || value == 0) return out;
  int exp2 = 0;
  const double m = std::frexp(std::fabs(value), &exp2);
  // frexp gives m from 0.5 up to 1, so the scaled mantissa lies between 2^39 and 2^40 inclusive.
  // nearbyint follows the current rounding mode, by default ties to even.
  uint64_t mantissa = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, 40)));
  int exponent = exp2 + 128;
  // Rounding can carry past 40 bits. For the double just below 2, m rounds up to 2^40; halving it
  // to 2^39 and raising the exponent from 129 to 130 gives 0x82, the encoding of 2.
  if (mantissa == (uint64_t{1} << 40)) {
    mantissa >>= 1;
    ++exponent;
  }
  // The range check has to follow the carry: a value just below 2^127 starts with exponent 255 but
  // may round up to 256 and become zero.
  if (exponent < 1 || exponent > 255) return out;
  // Bit 39 is set in every mantissa that gets this far, so it is not stored. The remaining 39 bits
  // leave the top bit of out[5] free for the sign.
  const uint64_t fraction = mantissa - (uint64_t{1} << 39);
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) out[1 + static_cast<size_t>(i)] = static_cast<uint8_t>(fraction >> (8 * i));
  if (std::signbit(value)) out[5] |= 0x80;
  return out;
}

TEST(DbfReal48, SameBytesAsTheDefinitionForAnyDouble) {
  uint64_t h = 0x2545F4914F6CDD1Du;
  auto next = [&h]() { h ^= h << 13; h ^= h >> 7; h ^= h << 17; return h; };
  // Picked for the edges: 2^127 - 2^86 is a tie that rounds up out of range and becomes zero. 1 +
  // 2^-40 is a tie that rounds down to an even mantissa, and 1 + 3 x 2^-40 one that rounds up.
  std::vector<double> values = {-0.0, 5e-324, 2.2250738585072014e-308, std::ldexp(1.0, -129),
                                std::ldexp(1.0, -128), std::ldexp(2.0, 126) - std::ldexp(1.0, 86),
                                std::ldexp(1.0, 127), 1.0 + std::ldexp(1.0, -40), 1.0 + 3 * std::ldexp(1.0, -40),
                                std::nextafter(1.0, 2.0), 12345.67, -0.01};
  // Each pass adds two values. The first is a random bit pattern, with its exponent forced to
  // between -140 and 139 in three passes out of four. The second is an odd 41-bit integer times
  // 2^-41; scaled to 40 bits it ends in exactly one half.
  for (int k = 0; k < 20000; ++k) {
    uint64_t bits = next();
    // Mostly exponents in and around the format's range, some anywhere.
    if (k % 4 != 0) bits = (bits & 0x800FFFFFFFFFFFFFu) | (uint64_t{(1023 - 140 + next() % 280)} << 52);
    // Copying the bits lets any pattern through, so the passes with a free exponent can also
    // produce infinities, NaNs and subnormals.
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    // Exact halves between two 40-bit mantissas, both roundings.
    values.push_back(std::ldexp(static_cast<double>((next() >> 24) | (uint64_t{1} << 40) | 1), -41));
  }
  for (double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(Encoded(v), ByDefinition(v));
  }
}

// ---- through a table ------------------------------------------------------------

class DbfDecode : public TableTest {
 protected:
  // One record holding `value` in a single field of this shape.
  void OneField(char type, int length, int decimals, const std::string& value) {
    dbf::Table t;
    t.fields = {{"F", type, length, decimals}};
    t.records = {{{value}, false}};
    // The table goes through a real file, so the checks cover header reading and record decoding
    // together. The file must be written before USE opens it.
    dbf::WriteTable(dir_ + "/one.dbf", t);
    USE(areas, "one.dbf");
  }
  // Returns n raw bytes of the field's slot. For text and dates the first byte is the length, so n
  // is the length plus one. The explicit count keeps zero bytes.
  std::string Slot(int n) { return std::string(reinterpret_cast<char*>(FieldAddress(Area(), 1)), static_cast<size_t>(n)); }
};

// The decimals choose the slot's form: an N field with decimals holds a 6-byte real, one without
// holds a 32-bit integer. The M field is read as an integer too, and its blank text gives 0.
TEST_F(DbfDecode, NumericFieldsAsIntegerOrReal) {
  OneField('N', 7, 2, "  12.50");
  EXPECT_EQ(DecodeReal48(FieldAddress(Area(), 1)), 12.5);
  OneField('N', 6, 2, "12.50 ");
  EXPECT_EQ(DecodeReal48(FieldAddress(Area(), 1)), 0);
  OneField('N', 20, 5, "     -1234567.12345");
  EXPECT_NEAR(DecodeReal48(FieldAddress(Area(), 1)), -1234567.12345, 1e-5);
  OneField('N', 6, 0, "  -421");
  int32_t v;
  // memcpy reads the four bytes without asking for an aligned address in the record buffer.
  std::memcpy(&v, FieldAddress(Area(), 1), 4);
  EXPECT_EQ(v, -421);
  OneField('M', 10, 0, "        17");
  std::memcpy(&v, FieldAddress(Area(), 1), 4);
  EXPECT_EQ(v, 17);
  OneField('M', 10, 0, "          ");
  std::memcpy(&v, FieldAddress(Area(), 1), 4);
  EXPECT_EQ(v, 0);
}

// A numeric field wider than 20 characters decodes from its whole stored
// text: the value is what the standard conversion reads from the same digits.
TEST_F(DbfDecode, WideNumericsDecodeTheirWholeText) {
  struct Case {
    int length, decimals;
    const char* value;  // padded with leading blanks to the length
    double real;        // decimals > 0
    int32_t integer;    // decimals 0
  } cases[] = {
      {24, 15, "1.500000000000000", 1.5, 0},
      {24, 15, "-1234.567890123456789", -1234.567890123456789, 0},
      {24, 15, "12345678.123456789012345", 12345678.123456789012345, 0},
      {24, 15, "12.50 ", 0, 0},  // a trailing blank: not a number
      {24, 0, "42", 0, 42},
      {24, 0, "-2147483648", 0, -2147483647 - 1},
      {24, 0, "21474836470", 0, 0},  // beyond 32 bits
      {254, 2, "-0.25", -0.25, 0},
      {254, 0, "7", 0, 7},
      {30, 5, "1.5E+3", 1500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + "," + std::to_string(c.decimals) + " " + c.value);
    OneField('N', c.length, c.decimals, c.value);
    if (c.decimals > 0) {
      uint8_t want[6];
      // The expected value passes through the same encoder, so the bytes can be compared exactly
      // despite the rounding to 40 bits. A text that is not a number must give the six zero bytes
      // of 0.
      EncodeReal48(c.real, want);
      EXPECT_EQ(std::vector<uint8_t>(FieldAddress(Area(), 1), FieldAddress(Area(), 1) + 6), std::vector<uint8_t>(want, want + 6));
    } else {
      int32_t v;
      std::memcpy(&v, FieldAddress(Area(), 1), 4);
      EXPECT_EQ(v, c.integer);
    }
  }
}

// Just T and Y in either case count as true; other characters, even the digit 1, decode to 0.
TEST_F(DbfDecode, LogicalLetters) {
  const std::pair<const char*, uint8_t> cases[] = {{"T", 1}, {"t", 1}, {"Y", 1}, {"y", 1}, {"F", 0},
                                                   {"N", 0}, {"?", 0}, {" ", 0}, {"1", 0}};
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    OneField('L', 1, 0, text);
    EXPECT_EQ(*FieldAddress(Area(), 1), value);
  }
}

TEST_F(DbfDecode, DatesInEveryDateFormat) {
  // Indexed by DateFormat, like blank below. The stored text is year, month, day with the century;
  // the slot keeps two digits of the year.
  const char* expected[] = {"12/31/99", "99.12.31", "31/12/99", "31-12-99",
                            "31.12.99", "31.12.99", "31.12.99", "31/12/99"};
  const char* blank[] = {"  /  /  ", "  .  .  ", "  /  /  ", "  -  -  ",
                         "  .  .  ", "  .  .  ", "  .  .  ", "  /  /  "};
  for (uint8_t format = 0; format <= 7; ++format) {
    SCOPED_TRACE(int(format));
    // Set before the table is opened, because the separators and the order of the parts are put in
    // while the record is decoded.
    DateFormat = format;
    OneField('D', 8, 0, "19991231");
    EXPECT_EQ(FieldLen(Area(), 1), 8);
    EXPECT_EQ(Slot(9), std::string("\x08") + expected[format]);
    OneField('D', 8, 0, "");  // copied without check, separators put in
    EXPECT_EQ(Slot(9), std::string("\x08") + blank[format]);
    SKIP(Area(), 1);  // past the end: the blank value of ClearRecord
    EXPECT_EQ(Slot(9), std::string("\x08") + blank[format]);
  }
  // The loop leaves format 7, which would give 31/12/99, so the dots below can come only from this
  // call.
  ApplyCountryCode(49);
  OneField('D', 8, 0, "19991231");
  // The literal is split because a hex escape takes in all hex digits that follow it; joined, the
  // 31 would become part of the length byte.
  EXPECT_EQ(Slot(9), "\x08" "31.12.99");
}

TEST_F(DbfDecode, CharacterSlotKeepsTrailingBlanksAndEveryByte) {
  OneField('C', 10, 0, "");
  EXPECT_EQ(Slot(11), "\x0A          ");
  // The size is given because the text contains a zero byte, at which a plain C string would end.
  // Control characters and line ends must also reach the slot unchanged.
  OneField('C', 6, 0, std::string("a\x1A\r\n\0z", 6));
  EXPECT_EQ(Slot(7), std::string("\x06" "a\x1A\r\n\0z", 7));
}

TEST_F(DbfDecode, ZeroLengthFieldsDecodeToBlankValues) {
  dbf::Table t;
  t.fields = {{"C0", 'C', 0, 0}, {"L0", 'L', 0, 0}, {"N0", 'N', 0, 0}, {"NEXT", 'C', 3, 0}};
  t.records = {{{"", "", "", "abc"}, false}};
  dbf::WriteTable(dir_ + "/zero.dbf", t);
  USE(areas, "zero.dbf");
  // The slots take 1 byte for the empty text's length, 1 for the logical, 4 for the integer and 1
  // + 3 for NEXT; the record has one more byte besides. A zero-length field still owns a slot, so
  // NEXT must be found behind them.
  EXPECT_EQ(RecordBufferSize(Area().header), 1 + 1 + 1 + 4 + 4);
  EXPECT_EQ(*FieldAddress(Area(), 1), 0);
  EXPECT_EQ(*FieldAddress(Area(), 2), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 4)), 4), "\x03" "abc");
}

TEST_F(DbfDecode, RecordLongerThanItsFieldsDecodesTheFields) {
  dbf::Table t;
  t.fields = {{"A", 'C', 3, 0}};
  t.records = {{{"xyz"}, false}, {{"uvw"}, false}};
  // One leading byte and the three characters of A make 4, so 6 leaves two bytes that belong to no
  // field.
  t.recordLength = 6;  // two bytes after the fields
  std::vector<uint8_t> b = dbf::Build(t);
  // Build writes records of 4 bytes; lay them out at 6 bytes each.
  std::vector<uint8_t> fixed(b.begin(), b.begin() + static_cast<long>(dbf::HeaderLength(t)));
  // Each literal is exactly six characters: the leading blank, the field and two filler dots. The
  // count must match recordLength, or the second record would start in the wrong place.
  for (const char* r : {" xyz..", " uvw.."}) fixed.insert(fixed.end(), r, r + 6);
  dbf::WriteBytes(dir_ + "/pad.dbf", fixed);
  USE(areas, "pad.dbf");
  // The second record is the telling one: stepping by 4 bytes instead of 6 would start inside the
  // first record's filler and read ". u" instead of "uvw".
  SKIP(Area(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 1)), 4), "\x03" "uvw");
}

}  // namespace
