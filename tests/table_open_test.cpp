// Opening tables: layouts, names and paths, header checks, work areas.
#include <cctype>
#include <filesystem>
#include <vector>

#include "table/dbf_header.h"
#include "table/use_name.h"
#include "tests/table_test_support.h"

namespace {

using tabletest::TableTest;

dbf::Table Small(uint8_t version = 0x03) {
  dbf::Table t;
  t.version = version;
  t.fields = {{"NAME", 'C', 10, 0}, {"Amount", 'N', 8, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
  t.records = {{{"Anna", "12.50", "19991231", "T"}, false},
               {{"Bruno", "-3", "20000101", "F"}, true},
               {{"Carla", "", "", ""}, false}};
  return t;
}

class TableOpen : public TableTest {};

// The descriptors the process has open.
long OpenDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

class TableOpenLayout : public TableTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(TableOpenLayout, ReadsHeaderFieldsAndRecordOne) {
  const dbf::Table t = Small(GetParam());
  USE(areas, Write("small.dbf", t));
  WorkArea& wa = Area();
  EXPECT_EQ(wa.path, Text(PathOf("small.dbf")));
  EXPECT_EQ(wa.header.headerLength, dbf::HeaderLength(t));
  EXPECT_EQ(wa.header.recordLength, 28);
  EXPECT_EQ(wa.header.copy[0], GetParam());
  EXPECT_EQ(RecCount(Area()), 3);
  EXPECT_EQ(RecNo(Area()), 1);
  EXPECT_FALSE(dEOF(Area()));
  ASSERT_EQ(FieldCount(Area()), 4);
  const char* names[] = {"NAME", "Amount", "BORN", "OK"};
  const uint8_t types[] = {'C', 'N', 'D', 'L'};
  const uint8_t lens[] = {10, 8, 8, 1};
  const uint16_t offsets[] = {1, 11, 19, 27};
  const uint16_t slots[] = {1, 12, 18, 29};  // C 11 bytes, N real 6, D 11, L 1
  for (uint8_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(Field(Area(), i), Text(names[i - 1]));
    EXPECT_EQ(FieldType(Area(), i), types[i - 1]);
    EXPECT_EQ(FieldLen(Area(), i), lens[i - 1]);
    EXPECT_EQ(wa.header.fields[i - 1].offset, offsets[i - 1]);
    EXPECT_EQ(wa.header.fields[i - 1].slot, slots[i - 1]);
    EXPECT_EQ(FieldAddress(Area(), i), wa.recordBuffer + slots[i - 1]);
  }
  EXPECT_EQ(FieldDec(Area(), 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 1)) + 1, 10), "Anna      ");
  EXPECT_DOUBLE_EQ(DecodeReal48(FieldAddress(Area(), 2)), 12.5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 3)) + 1, 8), "12/31/99");
  EXPECT_EQ(*FieldAddress(Area(), 4), 1);
  EXPECT_EQ(Alias(areas), Text("SMALL"));
}

INSTANTIATE_TEST_SUITE_P(TableVersions, TableOpenLayout, ::testing::Values(0x03, 0x83, 0x02));

TEST_F(TableOpen, HundredTwentyEightFieldsAndTenCharacterNames) {
  dbf::Table t = dbf::Generated(128, 2);
  t.fields[0].name = "ABCDEFGHIJ";        // byte 10 of the descriptor is the NUL
  t.fields[1].name = "lower_Case";        // kept as stored
  std::vector<uint8_t> bytes = dbf::Build(t);
  ASSERT_EQ(dbf::HeaderLength(t), 4129u);
  // A name of eleven bytes with no NUL at all: ten are kept.
  const char eleven[] = "KLMNOPQRSTU";
  for (int i = 0; i < 11; ++i) bytes[32 + 2 * 32 + i] = static_cast<uint8_t>(eleven[i]);
  dbf::WriteBytes(dir_ + "/wide.dbf", bytes);
  USE(areas, "wide.dbf");
  EXPECT_EQ(FieldCount(Area()), 128);
  EXPECT_EQ(Field(Area(), 1), Text("ABCDEFGHIJ"));
  EXPECT_EQ(Field(Area(), 2), Text("lower_Case"));
  EXPECT_EQ(Field(Area(), 3), Text("KLMNOPQRST"));
  EXPECT_EQ(Field(Area(), 128), Text("F128"));
  EXPECT_EQ(RecCount(Area()), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 125)) + 1, 6), "R1F125");
}

TEST_F(TableOpen, ZeroRecordsGiveBlankBufferAtBothEnds) {
  dbf::Table t = Small();
  t.records.clear();
  USE(areas, Write("empty.dbf", t));
  EXPECT_EQ(RecCount(Area()), 0);
  EXPECT_EQ(RecNo(Area()), 0);
  EXPECT_TRUE(dEOF(Area()));
  EXPECT_TRUE(Area().bof);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 1)), 11), "\x0A          ");
  EXPECT_EQ(std::vector<uint8_t>(FieldAddress(Area(), 2), FieldAddress(Area(), 2) + 6), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 3)), 9), "\x08  /  /  ");
  EXPECT_EQ(*FieldAddress(Area(), 4), 0);
}

// A dot in a folder's name: tests/batch_test.cpp, for every way of use.
TEST_F(TableOpen, DefaultExtensionOnlyWhenLastComponentHasNoDot) {
  struct Case {
    const char* given;
    const char* stored;
    const char* path;
  } cases[] = {
      {"cust", "cust.dbf", "CUST.DBF"},
      {"cust.dat", "cust.dat", "CUST.DAT"},
      {"./cust", "cust.dbf", "CUST.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Write(c.stored, Small());
    USE(areas, c.given);
    EXPECT_EQ(Area().path, Text(PathOf(c.path)));
    EXPECT_EQ(RecCount(Area()), 3);
    CloseArea(areas);
  }
}

TEST_F(TableOpen, NameWithBlanksOpensThatFileNotItsFirstWord) {
  dbf::Table decoy = Small();
  decoy.records.resize(1);
  Write("My.dbf", decoy);
  Write("My Customers.dbf", Small());
  USE(areas, "  My Customers.dbf  ");
  EXPECT_EQ(Area().path, Text(PathOf("MY CUSTOMERS.DBF")));
  EXPECT_EQ(RecCount(Area()), 3);
  EXPECT_EQ(Alias(areas), Text("MY CUSTOME"));
  // Inner blanks are part of the name, kept exactly.
  EXPECT_HALT(2, "Failure to open " + PathOf("MY  CUSTOMERS.DBF") + " [OpenDbf]",
              USE(areas, "My  Customers alias  people"));
}

TEST(TableUseName, FileNameAndAliasParts) {
  struct Case {
    const char* name;
    const char* fileName;
    const char* alias;
    const char* normalised;
  } cases[] = {
      {"cust.dbf", "cust.dbf", "", "CUST.DBF "},
      {"  cust.dbf ALIAS people ", "cust.dbf", "PEOPLE", "CUST.DBF ALIAS PEOPLE "},
      {"cust alias   averyLongAliasName", "cust", "AVERYLONGA", "CUST ALIAS AVERYLONGALIASNAME "},
      {"My Data  File.dbf Alias x y", "My Data  File.dbf", "X", "MY DATA FILE.DBF ALIAS X Y "},
      {"cust.dbf ALIAS", "cust.dbf", "", "CUST.DBF ALIAS "},
      {"aliased.dbf", "aliased.dbf", "", "ALIASED.DBF "},
      {"my aliases.dbf", "my aliases.dbf", "", "MY ALIASES.DBF "},
      // The last word ALIAS counts, so a name holding the word opens whole.
      {"x alias y.dbf ALIAS q", "x alias y.dbf", "Q", "X ALIAS Y.DBF ALIAS Q "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseName u = ParseUseName(c.name);
    EXPECT_EQ(u.fileName, Text(c.fileName));
    EXPECT_EQ(u.alias, Text(c.alias));
    EXPECT_EQ(u.normalised, Text(c.normalised));
  }
  EXPECT_EQ(DefaultAlias("data/sales.2024.dbf"), Text("SALES.2024"));
  EXPECT_EQ(DefaultAlias("C:\\dir\\cust"), Text("CUST"));
  EXPECT_EQ(DefaultAlias("verylongname.dbf"), Text("VERYLONGNA"));
  // A path holding the word gets an alias of its own; any other stays as it is.
  EXPECT_EQ(UseNameFor("/t/x alias y.dbf"), Text("/t/x alias y.dbf ALIAS X"));
  EXPECT_EQ(UseNameFor("/t/My Customers.dbf"), Text("/t/My Customers.dbf"));
}

TEST_F(TableOpen, AliasGivenOrTakenFromTheFileName) {
  Write("cust.dbf", Small());
  Write("other.dbf", Small());
  USE(areas, "cust.dbf alias people");
  EXPECT_EQ(Alias(areas), Text("PEOPLE"));
  areas.current = 2;
  EXPECT_EQ(Alias(areas), Text(""));
  EXPECT_HALT(220, "Alias name \"PEOPLE\" already in use. [USE]", USE(areas, "other ALIAS People"));
}

TEST_F(TableOpen, SameFileNamedTwoWaysIsInUse) {
  Write("cust.dbf", Small());
  std::filesystem::create_directory(dir_ + "/sub");
  const std::string path = PathOf("CUST.DBF");
  const std::vector<std::string> otherNames = {"cust", "CUST.DBF", dir_ + "/cust.dbf", "sub/../Cust",
                                               "./cust.DBF"};
  for (const std::string& other : otherNames) {
    SCOPED_TRACE(other);
    areas.current = 1;
    USE(areas, "cust.dbf");
    areas.current = 2;
    EXPECT_HALT(214, "File: " + path + " is already in use. [USE]", USE(areas, other));
    ResetAreas();  // start again
  }
  // Reopening in the same slot is not a second use.
  areas.current = 1;
  USE(areas, "cust.dbf");
  USE(areas, path);
  EXPECT_EQ(RecCount(Area()), 3);
}

TEST_F(TableOpen, EmptyNameOnlyClosesTheArea) {
  USE(areas, Write("cust.dbf", Small()));
  ASSERT_NE(areas.Current(), nullptr);
  USE(areas, "");
  EXPECT_EQ(areas.Current(), nullptr);
  EXPECT_EQ(ErrorCode, 0);
  USE(areas, "   ");  // a name of blanks names no file either
  EXPECT_EQ(areas.Current(), nullptr);
}

TEST_F(TableOpen, ReadOnlyTableOpens) {
  Write("ro.dbf", Small());
  std::filesystem::permissions(dir_ + "/ro.dbf", std::filesystem::perms::owner_read);
  USE(areas, "ro.dbf");
  EXPECT_EQ(RecCount(Area()), 3);
  SKIP(Area(), 1);
  EXPECT_EQ(RecNo(Area()), 2);
}

TEST_F(TableOpen, MissingFileOrDirectoryCannotBeOpened) {
  EXPECT_HALT(2, "Failure to open " + PathOf("NONE.DBF") + " [OpenDbf]", USE(areas, "none"));
  std::filesystem::create_directory(dir_ + "/folder.dbf");
  EXPECT_HALT(5, "Failure to open " + PathOf("FOLDER.DBF") + " [OpenDbf]", USE(areas, "folder.dbf"));
  EXPECT_EQ(areas.Current(), nullptr);
}

TEST_F(TableOpen, PathsKeepUpTo255Characters) {
  // A folder name that brings the path to exactly 255 characters opens...
  const size_t room = 255 - (PathOf("x").size() - 1) - std::string("/T.DBF").size();
  const std::string folder(room, 'd');
  std::filesystem::create_directory(dir_ + "/" + folder);
  Write(folder + "/t.dbf", Small());
  USE(areas, folder + "/t");
  EXPECT_EQ(Area().path.size(), 255);
  EXPECT_EQ(RecCount(Area()), 3);
  // ...and one character more is refused rather than cut to another name.
  Write(folder + "/tt.dbf", Small());
  const std::string longPath = PathOf(folder + "/TT.DBF");
  ASSERT_EQ(longPath.size(), 256u);
  tabletest::Halt h = tabletest::CatchHalt([&] { USE(areas, folder + "/tt"); });
  EXPECT_EQ(h.errorCode, 3);
  EXPECT_EQ(h.context.rfind("Failure to open " + longPath.substr(0, 200), 0), 0u);
}

// ---- refused headers -----------------------------------------------------

struct Refusal {
  const char* what;
  void (*mutate)(std::vector<uint8_t>& b, dbf::Table& t);
  uint16_t code;
  const char* suffix;  // context after the path
};

void Rebuild(std::vector<uint8_t>& b, const dbf::Table& t) { b = dbf::Build(t); }

const Refusal kRefusals[] = {
    // A family not read is named on a second line; the later families are
    // read only when asked for.
    {"version 04h", [](auto& b, auto&) { b[0] = 0x04; }, 210,
     " is not a dBASE database.\n\rVersion 04h: dBASE 7, which is not read."},
    {"version 30h", [](auto& b, auto&) { b[0] = 0x30; }, 210,
     " is not a dBASE database.\n\rVersion 30h: Visual FoxPro."},
    {"version 8Bh", [](auto& b, auto&) { b[0] = 0x8B; }, 210,
     " is not a dBASE database.\n\rVersion 8Bh: dBASE IV with a memo file."},
    {"version F5h", [](auto& b, auto&) { b[0] = 0xF5; }, 210,
     " is not a dBASE database.\n\rVersion F5h: FoxPro 2 with a memo file."},
    {"version 00h", [](auto& b, auto&) { b[0] = 0x00; }, 210, " is not a dBASE database."},
    {"empty file", [](auto& b, auto&) { b.clear(); }, 210, " is not a dBASE database."},
    {"cut inside the first 32 bytes", [](auto& b, auto&) { b.resize(20); }, 210,
     " is not a dBASE database."},
    {"cut inside a descriptor", [](auto& b, auto&) { b.resize(70); }, 210, " is not a dBASE database."},
    {"header longer than 4129", [](auto& b, auto&) { dbf::PutU16(b, 8, 5000); b.resize(6000, ' '); }, 210,
     " is not a dBASE database."},
    {"header longer than the file", [](auto& b, auto&) { dbf::PutU16(b, 8, 400); b.resize(300); }, 210,
     " is not a dBASE database."},
    {"version 2 shorter than 521", [](auto& b, auto& t) { t.version = 2; Rebuild(b, t); b.resize(520); },
     210, " is not a dBASE database."},
    {"no 0Dh terminator",
     [](auto& b, auto&) { b[32 + 4 * 32] = ' '; }, 210,
     " is not a dBASE database. (no end of the field list within header length 161)"},
    {"header length cuts the descriptors",
     [](auto& b, auto&) { dbf::PutU16(b, 8, 100); }, 210,
     " is not a dBASE database. (no end of the field list within header length 100)"},
    {"header length below 32", [](auto& b, auto&) { dbf::PutU16(b, 8, 10); }, 210,
     " is not a dBASE database. (no end of the field list within header length 10)"},
    {"fields longer than the record",
     [](auto& b, auto&) { dbf::PutU16(b, 10, 27); }, 210,
     " is not a dBASE database. (fields need 28 bytes, record length 27)"},
    {"record length 0", [](auto& b, auto&) { dbf::PutU16(b, 10, 0); }, 210,
     " is not a dBASE database. (fields need 28 bytes, record length 0)"},
    // A wide numeric opens (its whole text is decoded); a date or memo slot
    // cannot hold a wider field.
    {"date wider than 20", [](auto& b, auto& t) { t.fields[2].length = 21; Rebuild(b, t); }, 210,
     " is not a dBASE database. (field BORN of type D has length 21)"},
    {"memo wider than 20",
     [](auto& b, auto& t) { t.fields[1] = {"NOTES", 'M', 21, 0}; Rebuild(b, t); }, 210,
     " is not a dBASE database. (field NOTES of type M has length 21)"},
    {"date shorter than 8", [](auto& b, auto& t) { t.fields[2].length = 6; Rebuild(b, t); }, 210,
     " is not a dBASE database. (field BORN of type D has length 6)"},
    {"record count with the top bit set", [](auto& b, auto&) { dbf::PutU32(b, 4, 0x80000001u); }, 210,
     " is not a dBASE database. (record count 2147483649)"},
    // The descriptors run past the 4,129 bytes read for the longest header.
    {"129 fields",
     [](auto& b, auto& t) {
       t = dbf::Generated(129, 1);
       Rebuild(b, t);
     },
     210, " is not a dBASE database. (more than 128 fields)"},
};

class TableOpenRefused : public TableTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TableOpenRefused, HaltsWithCodeAndContext) {
  dbf::Table t = Small();
  std::vector<uint8_t> b = dbf::Build(t);
  GetParam().mutate(b, t);
  dbf::WriteBytes(dir_ + "/bad.dbf", b);
  size_t before = plat::HeapInUse();
  const long descriptors = OpenDescriptors();
  EXPECT_HALT(GetParam().code, tabletest::AsRows(PathOf("BAD.DBF") + GetParam().suffix), USE(areas, "bad"));
  EXPECT_EQ(areas.Current(), nullptr);
  EXPECT_EQ(plat::HeapInUse(), before);  // nothing of the refused table is kept
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(TableHeaders, TableOpenRefused, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) {
                           std::string n;
                           for (const char* p = param.param.what; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST_F(TableOpen, BadTypeLetterNamesFieldLetterAndPath) {
  dbf::Table t = Small();
  t.fields[2].type = 'd';
  Write("bad.dbf", t);
  EXPECT_HALT(211, "Field: BORN [d] in " + PathOf("BAD.DBF") + " is not a valid field type.",
              USE(areas, "bad.dbf"));
}

TEST(TableHeader, FieldsAtTheLimitsAreAccepted) {
  // A field of length 0, a record longer than its fields, D at 20, and
  // numerics of any width (other tools write N(24,15) and wider).
  dbf::Table t;
  t.fields = {{"EMPTY", 'C', 0, 0}, {"N20", 'N', 20, 3}, {"D20", 'D', 20, 0}, {"C255", 'C', 255, 0},
              {"N24", 'N', 24, 15}, {"N254", 'N', 254, 0}};
  t.recordLength = 700;
  std::vector<uint8_t> b = dbf::Build(t);
  DbfHeader h;
  HeaderRefusal why;
  ASSERT_TRUE(ParseDbfHeader(b.data(), b.size(), false, &h, &why)) << why.note.str();
  EXPECT_EQ(h.fields.size(), 6);
  EXPECT_EQ(h.recordLength, 700);
  EXPECT_EQ(h.fields[1].offset, 1);
  EXPECT_EQ(h.fields[3].offset, 41);
  EXPECT_EQ(h.fields[5].offset, 320);
}

// ---- the later families ----------------------------------------------------

// Which version bytes open, with the later families read and without, and
// the rows their field letters find: dBASE IV's B is a binary memo, Visual
// FoxPro's a double; I and the other Visual FoxPro types only there; a
// binary number of a width of its own is refused.
TEST(TableHeader, LaterFamiliesAndTheirTypesOpenOnlyWhenAsked) {
  auto parse = [](uint8_t version, std::vector<dbf::Field> fields, bool later, HeaderRefusal* why) {
    dbf::Table t;
    t.version = version;
    t.fields = std::move(fields);
    const std::vector<uint8_t> b = dbf::Build(t);
    DbfHeader h;
    const bool ok = ParseDbfHeader(b.data(), b.size(), later, &h, why);
    return ok ? h : DbfHeader{};
  };
  const dbf::Field name{"NAME", 'C', 4, 0};
  for (uint8_t version : std::vector<uint8_t>{0x8B, 0x8E, 0x43, 0x63, 0xCB, 0xF5, 0x30, 0x31, 0x32}) {
    SCOPED_TRACE(int(version));
    HeaderRefusal why;
    parse(version, {name}, false, &why);
    EXPECT_EQ(why.code, 210);
    EXPECT_TRUE(why.versionNotRead && why.laterFamily);
    EXPECT_EQ(parse(version, {name}, true, &why).fields.size(), 1u);
  }
  for (uint8_t version : std::vector<uint8_t>{0x04, 0x8C, 0xFB, 0x00}) {
    HeaderRefusal why;
    parse(version, {name}, true, &why);
    EXPECT_EQ(why.code, 210);
    EXPECT_TRUE(why.versionNotRead);
    EXPECT_FALSE(why.laterFamily);
  }
  const struct {
    uint8_t version;
    dbf::Field field;
    bool later;
    uint16_t code;  // 0: opens
    Decoding decoding;
  } cases[] = {
      {0x03, {"F", 'F', 6, 2}, false, 211, Decoding::kNone},
      {0x03, {"F", 'F', 6, 2}, true, 0, Decoding::kNumber},
      {0x03, {"I", 'I', 4, 0}, true, 211, Decoding::kNone},
      {0x8B, {"B", 'B', 10, 0}, true, 0, Decoding::kOpaque},
      {0x30, {"B", 'B', 8, 0}, true, 0, Decoding::kDouble},
      {0x30, {"I", 'I', 4, 0}, true, 0, Decoding::kInteger},
      {0x30, {"I", 'I', 3, 0}, true, 210, Decoding::kNone},
      {0x30, {"T", 'T', 4, 0}, true, 210, Decoding::kNone},
      {0x30, {"M", 'M', 10, 0}, true, 210, Decoding::kNone},  // Visual FoxPro's block numbers are 4 bytes
      {0xF5, {"M", 'M', 10, 0}, true, 0, Decoding::kMemo},
      {0xF5, {"Y", 'Y', 8, 0}, true, 211, Decoding::kNone},
      {0x02, {"F", 'F', 6, 2}, true, 211, Decoding::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + c.field.type + std::to_string(c.field.length));
    HeaderRefusal why;
    const DbfHeader h = parse(c.version, {c.field}, c.later, &why);
    EXPECT_EQ(why.code, c.code) << why.note.str();
    if (c.code == 0) {
      EXPECT_EQ(h.fields.at(0).decoding, c.decoding);
    }
  }
}

// Visual FoxPro: _NullFlags (and any system field) is kept out of the
// fields, its place in the record kept; the bits are handed out over the
// fields that take one, in field order. A table of 128 fields and its null
// flags opens, one more field is refused.
TEST(TableHeader, VisualFoxProNullFlagsAreNoField) {
  constexpr uint8_t kNullable = dbf::kNullableField, kSystem = dbf::kSystemField;
  dbf::Table t;
  t.version = 0x30;
  t.fields = {{"A", 'C', 3, 0}, {"V", 'V', 6, 0, kNullable}, {"N", 'N', 4, 0}, {"I", 'I', 4, 0, kNullable},
              {"W", 'V', 4, 0}, {"_NullFlags", '0', 1, 0, kSystem}};
  std::vector<uint8_t> b = dbf::Build(t);
  DbfHeader h;
  HeaderRefusal why;
  ASSERT_TRUE(ParseDbfHeader(b.data(), b.size(), true, &h, &why)) << why.note.str();
  EXPECT_EQ(h.headerLength, 32 + 6 * 32 + 1 + 263);
  ASSERT_EQ(h.fields.size(), 5u);
  EXPECT_EQ(h.nullFlagsAt, 1 + 3 + 6 + 4 + 4 + 4);
  EXPECT_EQ(h.nullFlagsLength, 1);
  const int16_t lengthBits[] = {-1, 0, -1, -1, 3}, nullBits[] = {-1, 1, -1, 2, -1};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(h.fields[i].lengthBit, lengthBits[i]) << i;
    EXPECT_EQ(h.fields[i].nullBit, nullBits[i]) << i;
  }
  for (int n : {128, 129}) {
    SCOPED_TRACE(n);
    dbf::Table wide = dbf::Generated(n, 1, 0x30);
    wide.fields.push_back({"_NullFlags", '0', 1, 0, kSystem});
    b = dbf::Build(wide);
    EXPECT_EQ(ParseDbfHeader(b.data(), b.size(), true, &h, &why), n == 128) << why.note.str();
    EXPECT_EQ(why.note, Text(n == 128 ? "" : "more than 128 fields"));
  }
}

// ---- memory, buffers, closing ---------------------------------------------

TEST_F(TableOpen, CallersBufferMustMatchTheRecordSize) {
  Write("cust.dbf", Small());
  uint8_t buffer[1 + 11 + 6 + 11 + 1] = {};
  USE(areas, "cust.dbf", buffer, sizeof buffer);
  EXPECT_EQ(FieldAddress(Area(), 0), buffer);
  EXPECT_EQ(buffer[1], 10);
  EXPECT_TRUE(Area().ownBuffer.empty());

  EXPECT_HALT(220, "Buffer is NIL or size is zero, attempting to open CUST.DBF  [USE]",
              USE(areas, " cust.dbf", nullptr, 30));
  EXPECT_HALT(220, "Buffer is NIL or size is zero, attempting to open CUST.DBF  [USE]",
              USE(areas, "cust.dbf", buffer, 0));
  tabletest::Halt h = tabletest::CatchHalt([&] { USE(areas, "cust.dbf", buffer, 29); });
  EXPECT_EQ(h.errorCode, 216);
  // The line feed and carriage return put the sizes on the next row.
  EXPECT_EQ(plat::ScreenRow(4), "Database record/buffer size mismatch: " + PathOf("CUST.DBF") + " [USE]");
  EXPECT_EQ(plat::ScreenRow(5), "Record Size=30, Buffer Size=29");
}

// The heap is looked at once for every part an open takes; each part is
// refused where a reservation of its own would have been, with its words,
// and nothing is taken then.
TEST_F(TableOpen, MemoryRefusalsAtEachReservation) {
  Write("cust.dbf", Small());
  // Measure what a successful open reserves.
  const size_t base = plat::HeapInUse();
  USE(areas, "cust.dbf");
  const size_t all = plat::HeapInUse() - base;
  CloseAll(areas);
  ASSERT_EQ(plat::HeapInUse(), base);
  const size_t raw = 28, fields = 4 * sizeof(FieldDescriptor), area = sizeof(WorkArea), buf = 30;
  ASSERT_EQ(all, raw + fields + area + buf);

  const std::string path = PathOf("CUST.DBF");
  struct Case {
    size_t budget;
    std::string context;
  } cases[] = {
      {base + raw, "Not enough memory to open " + path},  // not larger than the raw record
      {base + raw + fields, "Not enough memory to open " + path},
      {base + raw + fields + area, "[USE(cust.dbf,<@Buffer>,<size>)]"},
      {base + raw + fields + area + buf, "[USE(cust.dbf,NIL,0)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget - base);
    plat::SetHeapBudget(c.budget);
    EXPECT_HALT(217, c.context, USE(areas, "cust.dbf"));
    EXPECT_EQ(plat::HeapInUse(), base);
    EXPECT_EQ(areas.Current(), nullptr);
  }
  plat::SetHeapBudget(base + all + 1);
  USE(areas, "cust.dbf");
  EXPECT_EQ(RecCount(Area()), 3);
}

TEST_F(TableOpen, CloseAllAndTheWorkAreasGoingEmptyEverySlot) {
  Write("a.dbf", Small());
  Write("b.dbf", Small());
  Write("c.dbf", Small());
  const size_t base = plat::HeapInUse();
  USE(areas, "a");
  areas.current = 30;
  USE(areas, "b");
  areas.current = 5;
  ErrorCode = 99;
  CloseAll(areas);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(areas.current, 1);
  for (int s = 1; s <= kWorkAreas; ++s) EXPECT_EQ(areas.slots[s], nullptr) << s;
  EXPECT_EQ(plat::HeapInUse(), base);

  // Work areas that go, here with a halt, close slots 31 and 32 too, and
  // leave the halt's code as it was.
  const long descriptors = OpenDescriptors();
  tabletest::Halt h = tabletest::CatchHalt([] {
    WorkAreas run;
    USE(run, "a");
    run.current = 32;
    USE(run, "c");
    RaiseError(42, "stop");
  });
  EXPECT_EQ(h.exitCode, 42);
  EXPECT_EQ(ErrorCode, 42);
  EXPECT_EQ(plat::HeapInUse(), base);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// A work area that holds no table (closed, or taken over by a move) halts
// every operation, with the number of its slot; so does asking an empty
// slot for its table.
TEST_F(TableOpen, OperationsOnAnEmptySlotHalt) {
  Write("cust.dbf", Small());
  areas.current = 7;
  WorkArea& closed = *USE(areas, "cust.dbf");
  CloseDbf(closed);
  struct Case {
    const char* context;
    void (*op)(WorkArea&);
  } cases[] = {
      {"GoTop", [](WorkArea& wa) { GoTop(wa); }},
      {"GoBottom", [](WorkArea& wa) { GoBottom(wa); }},
      {"SKIP()", [](WorkArea& wa) { SKIP(wa, 1); }},
      {"dEOF", [](WorkArea& wa) { dEOF(wa); }},
      {"RecCount", [](WorkArea& wa) { RecCount(wa); }},
      {"RecNo", [](WorkArea& wa) { RecNo(wa); }},
      {"ClearRecord", [](WorkArea& wa) { ClearRecord(wa); }},
      {"DecodeRecord", [](WorkArea& wa) { DecodeRecord(wa); }},
      {"FieldCount()", [](WorkArea& wa) { FieldCount(wa); }},
      {"Field()", [](WorkArea& wa) { Field(wa, 1); }},
      {"FieldType()", [](WorkArea& wa) { FieldType(wa, 1); }},
      {"FieldLen()", [](WorkArea& wa) { FieldLen(wa, 1); }},
      {"FieldDec()", [](WorkArea& wa) { FieldDec(wa, 1); }},
      {"FieldAddress()", [](WorkArea& wa) { FieldAddress(wa, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    EXPECT_HALT(215, std::string("No database in use [") + c.context + "]  WorkArea = 7", c.op(closed));
  }
  CloseArea(areas);
  EXPECT_HALT(215, "No database in use [WriteMergeFile]  WorkArea = 7", InUse(areas, "WriteMergeFile"));
  EXPECT_FALSE(tabletest::CatchHalt([&] { USE(areas, ""); }).halted);
}

// Tables written by other programs open as their makers describe them.
TEST_F(TableOpen, TablesFromOtherPrograms) {
  const std::string data = std::string(KARVELO_SOURCE_DIR) + "/tests/data/";
  USE(areas, data + "shapelib-cities.dbf");
  EXPECT_EQ(RecCount(Area()), 36);
  ASSERT_EQ(FieldCount(Area()), 4);
  EXPECT_EQ(FieldType(Area(), 4), 'N');
  EXPECT_EQ(FieldLen(Area(), 1), 51);
  USE(areas, data + "shapelib-CoHI_GCS12.dbf");
  bool lower = false;
  for (uint8_t i = 1; i <= FieldCount(Area()); ++i)
    for (int k = 0; k < Field(Area(), i).size(); ++k) lower |= Field(Area(), i)[k] >= 'a' && Field(Area(), i)[k] <= 'z';
  EXPECT_TRUE(lower);
  areas.opening.laterFamiliesHint = "karvelo --values reads it";
  EXPECT_HALT(210,
              tabletest::AsRows(plat::FullPath(data + "dbfread-memotest.dbf") + " is not a dBASE database.\n\r" +
                                "Version 30h: Visual FoxPro; karvelo --values reads it."),
              USE(areas, data + "dbfread-memotest.dbf"));
  // Read with the later families: its fields, its memo file beside it.
  areas.opening.laterFamilies = true;
  USE(areas, data + "dbfread-memotest.dbf");
  EXPECT_EQ(RecCount(Area()), 3);
  ASSERT_EQ(FieldCount(Area()), 3);
  EXPECT_EQ(FieldType(Area(), 3), 'M');
  EXPECT_EQ(FieldLen(Area(), 3), 4);
  EXPECT_EQ(Area().memo.OpenFault(), MemoFault::kNone);
  EXPECT_EQ(Area().memo.Layout(), MemoLayout::kFoxPro);
}

}  // namespace
