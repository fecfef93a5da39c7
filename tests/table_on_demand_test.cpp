// Decoding on demand: a move decodes nothing, a field is decoded when it is
// asked for and only once per record, and every caller sees what decoding
// the whole record at every move gives.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/merge_writer.h"
#include "platform/files.h"
#include "table/decode.h"
#include "tests/fuzz/table_path.h"
#include "tests/table_test_support.h"

namespace {

using tabletest::TableTest;

// Every type, in every shape the decoder tells apart, and a wide numeric.
dbf::Table EveryType(uint8_t version) {
  dbf::Table t;
  t.version = version;
  t.fields = {{"NAME", 'C', 10, 0}, {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},    {"NOTE", 'M', 10, 0},
              {"QTY", 'N', 6, 0},   {"PRICE", 'N', 9, 2}, {"AREA", 'N', 24, 15}, {"CITY", 'C', 7, 0}};
  const std::vector<std::vector<std::string>> values = {
      {"Anna", "19991231", "T", "12", "42", "12.50", "454.030000000000001", "Oslo"},
      {"", "", "", "", "", "", "", ""},
      {"  Bruno", "20000101", "y", "$1F", "-7", "-0.25", "-1.5E+3", "Bergen"},
      {"Carla", "NotADate", "?", "x", "12 ", "1.2.3", "1e", "Tromso"},
      {"Dora\\<x>", "20260115", "F", "0", "999999", "1234.56", "0.000000000000001", ""},
      {"Emil", "19800517", "t", "7", "+5", "3", "12345678.123456789012345", "Bodo"},
      {"Frida", "19700101", "N", "", "0", "0.00", "", "Alta"},
  };
  for (size_t i = 0; i < values.size(); ++i) t.records.push_back({values[i], i % 3 == 1});
  return t;
}

std::string SlotValue(const WorkArea& wa, const uint8_t* slot, uint8_t n) {
  return std::string(reinterpret_cast<const char*>(slot), fuzzpath::SlotValueBytes(wa, n));
}

enum class Decoding {
  kOnDemand,    // the work area's own buffer, fields asked for one by one
  kEveryField,  // the work area's own buffer, DecodeRecord after every read
  kCallerBuffer,  // a caller's buffer, read directly without asking
};

// One step of a walk: a move, then the fields to ask for, in that order
// (0 the deleted flag with the whole buffer; a field may come twice).
struct Step {
  const char* what;
  std::function<void(WorkArea&)> move;
  std::vector<uint8_t> ask;
};

const std::vector<Step>& Walk() {
  static const std::vector<Step> steps = {
      {"opened", [](WorkArea&) {}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"forward", [](WorkArea& wa) { SKIP(wa, 1); }, {8, 1}},
      {"forward again, other fields", [](WorkArea& wa) { SKIP(wa, 1); }, {2, 5, 5, 6, 0}},
      {"three forward", [](WorkArea& wa) { SKIP(wa, 3); }, {7, 3, 4, 1, 7}},
      {"back", [](WorkArea& wa) { SKIP(wa, -1); }, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"two back", [](WorkArea& wa) { SKIP(wa, -2); }, {}},
      {"reread", [](WorkArea& wa) { SKIP(wa, 0); }, {6, 7}},
      {"bottom", [](WorkArea& wa) { GoBottom(wa); }, {0, 1}},
      {"three back", [](WorkArea& wa) { SKIP(wa, -3); }, {5, 8, 2}},
      {"top", [](WorkArea& wa) { GoTop(wa); }, {4, 2, 0}},
      {"forward past the end", [](WorkArea& wa) { SKIP(wa, 100); }, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {"reread past the end", [](WorkArea& wa) { SKIP(wa, 0); }, {8}},
      {"back from past the end", [](WorkArea& wa) { SKIP(wa, -1); }, {3, 6, 1}},
      {"back to the start, stopped there", [](WorkArea& wa) { SKIP(wa, -100); }, {1, 7, 0}},
      {"back at the start: no change", [](WorkArea& wa) { SKIP(wa, -1); }, {2, 1}},
      {"forward, stopped at the end part-way", [](WorkArea& wa) { SKIP(wa, 2); SKIP(wa, 10); }, {5}},
      {"bottom from past the end", [](WorkArea& wa) { GoBottom(wa); }, {8, 4, 4}},
  };
  return steps;
}

class TableOnDemand : public TableTest, public ::testing::WithParamInterface<uint8_t> {
 protected:
  // What a walk shows, one line per value read: position, flags and slots.
  std::vector<std::string> Trace(Decoding decoding) {
    dbf::WriteTable(dir_ + "/every.dbf", EveryType(GetParam()));
    std::vector<uint8_t> own;
    if (decoding == Decoding::kCallerBuffer) {
      USE(areas, "every.dbf");
      own.assign(Area().recordBufferSize, 0xEE);
      USE(areas, "every.dbf", own.data(), static_cast<uint16_t>(own.size()));
    } else {
      USE(areas, "every.dbf");
    }
    std::vector<uint16_t> slots(FieldCount(Area()) + 1u, 0);
    for (int k = 0; k < FieldCount(Area()); ++k) slots[static_cast<size_t>(k) + 1] = Area().header.fields[k].slot;
    std::vector<std::string> lines;
    for (const Step& s : Walk()) {
      s.move(Area());
      // As a move that decodes every record it reads (past the end the
      // buffer holds the blank values instead).
      if (decoding == Decoding::kEveryField && !dEOF(Area())) DecodeRecord(Area());
      lines.push_back(std::string(s.what) + ": record " + std::to_string(RecNo(Area())) + (dEOF(Area()) ? " eof" : "") +
                      (Area().bof ? " bof" : ""));
      for (uint8_t n : s.ask) {
        // A character value read where it is stored, before its slot is
        // asked for, is the slot's text.
        const bool isChar = n > 0 && FieldType(Area(), n) == 'C';
        const std::string chars =
            isChar ? std::string(reinterpret_cast<const char*>(CharacterField(Area(), n)), FieldLen(Area(), n)) : "";
        std::string value;
        if (decoding == Decoding::kCallerBuffer) {
          // Read without asking: the buffer must hold the record already.
          value = n == 0 ? std::string(1, char(own[0])) : SlotValue(Area(), own.data() + slots[n], n);
        } else if (n == 0) {
          value = std::string(1, char(*FieldAddress(Area(), 0)));
        } else {
          value = SlotValue(Area(), FieldAddress(Area(), n), n);
        }
        lines.push_back("  " + std::to_string(n) + ": " + value);
        if (isChar) {
          EXPECT_EQ(chars, value.substr(1)) << s.what << ", field " << int(n);
        }
      }
      if (decoding != Decoding::kCallerBuffer && !s.ask.empty() && s.ask.back() == 0) {
        // After asking for the whole buffer every slot holds its value.
        std::string all(1, char(*FieldAddress(Area(), 0)));
        for (uint8_t n = 1; n <= FieldCount(Area()); ++n) all += SlotValue(Area(), Area().recordBuffer + slots[n], n);
        lines.push_back("  whole: " + all);
      }
    }
    CloseAll(areas);
    return lines;
  }
};

TEST_P(TableOnDemand, SameValuesAsDecodingEveryFieldAfterEveryMove) {
  const std::vector<std::string> every = Trace(Decoding::kEveryField);
  const std::vector<std::string> onDemand = Trace(Decoding::kOnDemand);
  const std::vector<std::string> caller = Trace(Decoding::kCallerBuffer);
  ASSERT_EQ(onDemand.size(), every.size());
  for (size_t i = 0; i < every.size(); ++i) EXPECT_EQ(onDemand[i], every[i]) << "line " << i;
  // The caller's buffer is read without asking: it takes no "whole" lines.
  std::vector<std::string> everyWithoutWhole;
  for (const std::string& l : every)
    if (l.rfind("  whole: ", 0) != 0) everyWithoutWhole.push_back(l);
  EXPECT_EQ(caller, everyWithoutWhole);
  // The walk did read values of every type: a real and a date among them.
  EXPECT_NE(std::find(every.begin(), every.end(), "  2: \x08" "12/31/99"), every.end());
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, TableOnDemand, ::testing::Values(uint8_t{0x03}, uint8_t{0x02}),
                         [](const auto& p) { return p.param == 2 ? "Version2" : "Version3"; });

// A walk of a table whose file ends inside a record: the halt comes on the
// same read with the same text, and every value before it is the same.
TEST_F(TableTest, HaltPartWayIsTheSameAsWithEveryFieldDecoded) {
  dbf::Table t = EveryType(0x03);
  t.recordCount = 9;
  t.endByte = false;
  std::vector<uint8_t> b = dbf::Build(t);
  b.resize(b.size() - 20);  // record 7 is cut
  dbf::WriteBytes(dir_ + "/cut.dbf", b);
  auto walk = [&](bool everyField) {
    std::vector<std::string> seen;
    tabletest::Halt h = tabletest::CatchHalt([&] {
      USE(areas, "cut.dbf");
      while (!dEOF(Area())) {
        if (everyField) DecodeRecord(Area());
        seen.push_back(std::to_string(RecNo(Area())) + SlotValue(Area(), FieldAddress(Area(), 6), 6) + SlotValue(Area(), FieldAddress(Area(), 1), 1) +
                       std::string(reinterpret_cast<const char*>(CharacterField(Area(), 8)), 7));
        SKIP(Area(), 1);
      }
    });
    seen.push_back(std::to_string(h.errorCode) + " " + h.context);
    return seen;
  };
  const std::vector<std::string> every = walk(true);
  EXPECT_EQ(walk(false), every);
  ASSERT_EQ(every.size(), 7u);  // records 1 to 6, then the halt on reading 7
  EXPECT_EQ(every.back(), "213 File:  " + PathOf("CUT.DBF") + "  [GetDbfRecord]");
}

class FieldsDecodedCount : public TableTest {
 protected:
  uint64_t Since() {
    const uint64_t n = Area().fieldsDecoded - mark_;
    mark_ = Area().fieldsDecoded;
    return n;
  }
  uint64_t mark_ = 0;
};

TEST_F(FieldsDecodedCount, AFieldAskedForTwiceInOneRecordIsDecodedOnce) {
  USE(areas, Write("every.dbf", EveryType(0x03)));
  Since();
  FieldAddress(Area(), 2);
  FieldAddress(Area(), 2);
  EXPECT_EQ(Since(), 1u);
  CharacterField(Area(), 1);  // read where it is stored: nothing decoded
  EXPECT_EQ(Since(), 0u);
  FieldAddress(Area(), 1);
  FieldAddress(Area(), 0);  // the rest of the buffer: six fields more
  FieldAddress(Area(), 6);
  EXPECT_EQ(Since(), 7u);
  // Moves decode nothing; the next record's fields are decoded afresh.
  SKIP(Area(), 1);
  SKIP(Area(), 2);
  SKIP(Area(), -1);
  GoBottom(Area());
  GoTop(Area());
  SKIP(Area(), 0);
  EXPECT_EQ(Since(), 0u);
  FieldAddress(Area(), 6);
  FieldAddress(Area(), 6);
  FieldAddress(Area(), 2);
  EXPECT_EQ(Since(), 2u);
  // Past the end the blank values are there already.
  SKIP(Area(), 100);
  for (uint8_t n = 0; n <= FieldCount(Area()); ++n) FieldAddress(Area(), n);
  EXPECT_EQ(Since(), 0u);
  // DecodeRecord decodes the whole record, asked or not.
  GoTop(Area());
  FieldAddress(Area(), 3);
  DecodeRecord(Area());
  FieldAddress(Area(), 3);
  EXPECT_EQ(Since(), 1u + FieldCount(Area()));
}

TEST_F(FieldsDecodedCount, ACallersBufferIsDecodedWholeAtEveryMove) {
  Write("every.dbf", EveryType(0x03));
  USE(areas, "every.dbf");
  std::vector<uint8_t> buffer(Area().recordBufferSize);
  USE(areas, "every.dbf", buffer.data(), static_cast<uint16_t>(buffer.size()));
  Since();
  SKIP(Area(), 1);
  FieldAddress(Area(), 2);
  SKIP(Area(), 2);  // every record read is decoded, the one passed over too
  EXPECT_EQ(Since(), 3u * FieldCount(Area()));
}

// The writer takes character values where the record holds them and writes
// words for the other types: converting decodes nothing.
TEST_F(FieldsDecodedCount, TheWriterDecodesNothing) {
  USE(areas, Write("every.dbf", EveryType(0x03)));
  plat::TextFile out;
  plat::TextAssign(&out, dir_ + "/out.rec");
  ASSERT_EQ(plat::TextRewrite(&out), 0);
  const std::vector<int32_t> fields = {8, 6, 1, 2, 3, 4, 5, 7};
  Since();
  EXPECT_EQ(WriteMergeData(Area(), &out, fields), 0);
  EXPECT_EQ(plat::TextClose(&out), 0);
  EXPECT_EQ(Since(), 0u);
  const std::vector<uint8_t> bytes = dbf::ReadBytes(dir_ + "/out.rec");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Oslo\\\r\nNUMERIC\\\r\nAnna\\\r\nDATE\\\r\nLOGICAL\\\r\nMEMO\\\r\nNUMERIC\\\r\nNUMERIC\r\n\r\n"),
            std::string::npos);
}

// GetDbfRecord reads without decoding: the buffer keeps the record it held,
// also the fields of it that nobody had asked for yet, until DecodeRecord.
TEST_F(TableTest, GetDbfRecordAloneLeavesTheBufferOnItsRecord) {
  USE(areas, Write("every.dbf", EveryType(0x03)));
  SKIP(Area(), 2);  // record 3, nothing asked for yet
  GetDbfRecord(Area(), 6);
  EXPECT_EQ(RecNo(Area()), 6);
  EXPECT_EQ(SlotValue(Area(), FieldAddress(Area(), 1), 1), "\x0A  Bruno   ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharacterField(Area(), 8)), 7), "Bergen ");
  DecodeRecord(Area());
  EXPECT_EQ(SlotValue(Area(), FieldAddress(Area(), 1), 1), "\x0A" "Emil      ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharacterField(Area(), 8)), 7), "Bodo   ");
}

TEST_F(TableTest, CharacterFieldOfOtherTypesAndBadNumbers) {
  USE(areas, Write("every.dbf", EveryType(0x03)));
  EXPECT_EQ(CharacterField(Area(), 2), nullptr);
  EXPECT_EQ(CharacterField(Area(), 7), nullptr);
  EXPECT_HALT(220, "Invalid field number. [CharacterField(0)]", CharacterField(Area(), 0));
  WorkArea& table = *USE(areas, "every.dbf");
  EXPECT_HALT(220, "Invalid field number. [CharacterField(9)]", CharacterField(table, 9));
  CloseDbf(table);
  EXPECT_HALT(215, "No database in use [CharacterField()]  WorkArea = 1", CharacterField(table, 1));
}

}  // namespace
