// The record buffer's layout and the field queries.
#include <vector>

#include "tests/table_test_support.h"

namespace {

using tabletest::TableTest;

// Checks where fields lie in the decoded record buffer, what the length and decimals queries
// report, and that field numbers outside the table halt under the name of the query called. Each
// test writes a small table and opens it with USE first.
class TableFields : public TableTest {};

TEST_F(TableFields, OneCharacterFieldGivesTwelveByteBuffer) {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 10, 0}};
  t.records = {{{"   "}, false}};
  USE(areas, Write("c10.dbf", t));
  // One flag byte, one length byte and 10 characters.
  EXPECT_EQ(Area().recordBufferSize, 12);
  uint8_t* buf = FieldAddress(Area(), 0);
  EXPECT_EQ(buf, Area().recordBuffer);
  EXPECT_EQ(FieldAddress(Area(), 1), buf + 1);
  // All blanks: the full length of blanks, the length byte never shrinks.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 12), std::string("\0\x0A          ", 12));
}

TEST_F(TableFields, SlotPositionsAndSizesOfEveryType) {
  dbf::Table t;
  t.fields = {{"C5", 'C', 5, 0}, {"D8", 'D', 8, 0},  {"L1", 'L', 1, 0},
              {"M10", 'M', 10, 0}, {"N82", 'N', 8, 2}, {"N50", 'N', 5, 0}, {"D10", 'D', 10, 0}};
  t.records = {{{"abc", "20260115", "T", "3", "1.25", "7", "20000229xx"}, false}};
  USE(areas, Write("all.dbf", t));
  // C 6, D 11, L 1, M 4, N with decimals 6, N without 4, D of 10: 13.
  const size_t expected[] = {0, 1, 7, 18, 19, 23, 29, 33};
  uint8_t* buf = FieldAddress(Area(), 0);
  // Address 0 is the flag, so field 1 begins at 1, field 2 at 1 + 6 = 7 and field 3 at 7 + 11 =
  // 18.
  for (uint8_t n = 0; n <= 7; ++n) EXPECT_EQ(FieldAddress(Area(), n) - buf, static_cast<long>(expected[n])) << int(n);
  EXPECT_EQ(RecordBufferSize(Area().header), 46);
  EXPECT_EQ(FieldLen(Area(), 2), 8);
  EXPECT_EQ(FieldLen(Area(), 7), 8);  // a D field reports the length of its date text
  EXPECT_EQ(FieldLen(Area(), 4), 10);
  EXPECT_EQ(FieldDec(Area(), 5), 2);
  // Only 20000229 shows in the date text, not the trailing xx. The literal is split because \x08
  // would otherwise take the digits after it as hex.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 7)), 9), "\x08" "02/29/00");
  EXPECT_DOUBLE_EQ(DecodeReal48(FieldAddress(Area(), 5)), 1.25);
}

TEST_F(TableFields, FieldNumbersOutOfRangeHalt) {
  dbf::Table t;
  t.fields = {{"A", 'C', 1, 0}, {"B", 'N', 3, 0}};
  t.records = {{{"x", "1"}, false}};
  Write("two.dbf", t);
  // With two fields, 3 is the first number too high. Number 0 is refused by Field and FieldLen,
  // but FieldAddress takes it for the flag, so its case uses 3.
  struct Case {
    const char* context;
    void (*op)(WorkArea&);
  } cases[] = {
      {"Invalid field number. [Field(0)]", [](WorkArea& wa) { Field(wa, 0); }},
      {"Invalid field number. [Field(3)]", [](WorkArea& wa) { Field(wa, 3); }},
      {"Invalid field number. [FieldType(3)]", [](WorkArea& wa) { FieldType(wa, 3); }},
      {"Invalid field number. [FieldLen(0)]", [](WorkArea& wa) { FieldLen(wa, 0); }},
      {"Invalid field number. [FieldDec(255)]", [](WorkArea& wa) { FieldDec(wa, 255); }},
      {"Invalid field number. [FieldAddress(3)]", [](WorkArea& wa) { FieldAddress(wa, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    USE(areas, "two.dbf");
    EXPECT_HALT(220, c.context, c.op(Area()));
  }
}

}  // namespace
