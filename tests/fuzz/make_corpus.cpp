// Writes the fuzzer's seed tables made with the test fixture into
// tests/fuzz/corpus/ (run from the source folder): both layouts, every field
// type, deleted records, with and without the 1Ah end byte; memo files of
// the .DBT layouts; and one seed per later family, its memo file after the
// memo mark (tests/fuzz/memo_mark.h): dBASE III and IV with .DBT, FoxPro 2
// and Visual FoxPro with .FPT (dbfread's table, and one of every Visual
// FoxPro type with null flags), a dBASE IV table without memo. Small on
// purpose: the fuzzer grows its own corpus from these.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/dbf_fixture.h"
#include "tests/fuzz/memo_mark.h"

namespace {

dbf::Table EveryType(uint8_t version) {
  dbf::Table t;
  t.version = version;
  t.fields = {{"NAME", 'C', 10, 0}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0},
              {"NOTE", 'M', 10, 0}, {"QTY", 'N', 5, 0},  {"PRICE", 'N', 8, 2}};
  t.records = {{{"Ann", "19991231", "T", "12", "42", "3.50"}, false},
               {{"", "", "?", "", "*****", ""}, true},
               {{"a\\{<>}\x1A", "00000000", "n", "0", "-7", "1.5E3"}, false}};
  return t;
}

// Memo files of the two .DBT layouts (the .FPT seed is dbfread's): a memo
// over two blocks with a CR LF, a short one. Their first byte, the next free
// block, is no table's version byte, so as tables they are refused.
std::vector<uint8_t> MemoFile(bool dbase4) {
  const std::string first = std::string(500, 'a') + "\r\n" + std::string(100, 'b');
  const std::string second = "short";
  std::vector<uint8_t> b(4 * 512, 0);
  dbf::PutU32(b, 0, 4);  // next free block
  auto put = [&](size_t at, const std::string& s) { std::copy(s.begin(), s.end(), b.begin() + long(at)); };
  if (dbase4) {
    dbf::PutU16(b, 20, 512);  // block size
    for (auto [block, text] : {std::pair{1u, first}, std::pair{3u, second}}) {
      put(block * 512u, std::string("\xFF\xFF\x08\x00", 4));
      dbf::PutU32(b, block * 512u + 4, uint32_t(8 + text.size()));
      put(block * 512u + 8, text);
    }
  } else {
    put(512, first + "\x1A\x1A");
    put(3 * 512, second + "\x1A\x1A");
  }
  return b;
}

// A table and its memo file as one input.
std::vector<uint8_t> WithMemo(std::vector<uint8_t> table, const std::string& memo) {
  table.insert(table.end(), fuzzpath::kMemoMark.begin(), fuzzpath::kMemoMark.end());
  table.insert(table.end(), memo.begin(), memo.end());
  return table;
}

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A dBASE III or IV table whose NOTE memos are the memo file's blocks 1 and
// 3, with the dBASE IV types when `four`.
std::vector<uint8_t> DbaseMemoSeed(bool four) {
  dbf::Table t;
  t.version = four ? 0x8B : 0x83;
  t.fields = {{"NAME", 'C', 6, 0}, {"NOTE", 'M', 10, 0}};
  if (four) t.fields.insert(t.fields.end(), {{"RATE", 'F', 8, 2}, {"DATA", 'B', 10, 0}, {"OLE", 'G', 10, 0}});
  t.records = {{{"one", "1", "-1.25", "3", ""}, false}, {{"two", "3", "", "", "1"}, true}, {{"none", ""}, false}};
  return WithMemo(dbf::Build(t), Text(MemoFile(four)));
}

// FoxPro 2 (F5h): a memo, a picture and a general field, their block
// numbers as digits in a .FPT of 64-byte blocks.
std::vector<uint8_t> FoxProSeed() {
  dbf::Table t;
  t.version = 0xF5;
  t.fields = {{"NAME", 'C', 6, 0}, {"RATE", 'F', 8, 3}, {"NOTE", 'M', 10, 0}, {"PIC", 'P', 10, 0},
              {"OLE", 'G', 10, 0}};
  t.records = {{{"one", "1.5", "8", "10", ""}, false}, {{"two", "", "9", "", ""}, false}};
  const std::string memo = dbf::MemoFileBytes(
      dbf::FoxProMemoHeader(64), 64,
      {{8, dbf::FoxProMemoBlock(1, "line one\r\nline two")}, {9, dbf::FoxProMemoBlock(1, std::string(100, 'x'))},
       {10, dbf::FoxProMemoBlock(0, "GIF89a")}});
  return WithMemo(dbf::Build(t), memo);
}

// Visual FoxPro (32h): every type it holds, nullable fields among the
// others, the null flags last, a memo in its .FPT.
std::vector<uint8_t> VisualFoxProSeed() {
  constexpr uint8_t kNullable = dbf::kNullableField, kSystem = dbf::kSystemField;
  dbf::Table t;
  t.version = 0x32;
  t.fields = {{"NAME", 'C', 4, 0},    {"NOTE", 'V', 6, 0, kNullable}, {"QTY", 'I', 4, 0, kNullable},
              {"NO", '+', 4, 0},      {"PRICE", 'B', 8, 2},           {"SIZE", 'O', 8, 0},
              {"COST", 'Y', 8, 4},    {"AT", 'T', 8, 0},              {"STAMP", '@', 8, 0},
              {"RATE", 'F', 8, 3},    {"MEMO", 'M', 4, 0, kNullable}, {"OLE", 'G', 4, 0},
              {"PIC", 'P', 4, 0},     {"BLOB", 'W', 4, 0},            {"RAW", 'Q', 4, 0},
              {"_NullFlags", '0', 1, 0, kSystem}};
  const std::string zero4(4, '\0'), zero8(8, '\0');
  const std::string full = "Ann" + std::string(1, '\0') + "abcdef" + dbf::Le32(7) + dbf::Le32(1) +
                           std::string("\0\0\0\0\0\0\x04\x40", 8) + zero8 + dbf::Le32(123456) + zero4 +
                           dbf::Le32(2451545) + dbf::Le32(3600000) + dbf::Le32(2448320) + zero4 + "   1.500" +
                           dbf::Le32(8) + zero4 + zero4 + zero4 + zero4 + std::string(1, '\0');
  const std::string nulls = "Bo  " + std::string("ab\0\0\0\x02", 6) + dbf::Le32(0xFFFFFFFF) + dbf::Le32(2) +
                            zero8 + zero8 + zero8 + zero8 + std::string(8, ' ') + "        " + zero4 + zero4 +
                            zero4 + zero4 + zero4 + std::string(1, '\x0F');
  dbf::Table shape = t;
  std::vector<uint8_t> b = dbf::Build(shape);
  b.pop_back();  // the 1Ah the fixture ends with, the records come first
  dbf::PutU32(b, 4, 2);
  for (const std::string& r : {full, nulls}) {
    b.push_back(' ');
    b.insert(b.end(), r.begin(), r.end());
  }
  b.push_back(0x1A);
  const std::string memo =
      dbf::MemoFileBytes(dbf::FoxProMemoHeader(64), 64, {{8, dbf::FoxProMemoBlock(1, "Visual FoxPro memo")}});
  return WithMemo(b, memo);
}

}  // namespace

int main() {
  const std::string dir = "tests/fuzz/corpus/";
  dbf::WriteTable(dir + "fixture-v3-every-type.dbf", EveryType(0x03));
  dbf::WriteTable(dir + "fixture-v2-every-type.dbf", EveryType(0x02));
  dbf::Table memo = EveryType(0x83);
  memo.endByte = false;
  dbf::WriteTable(dir + "fixture-v83-no-end-byte.dbf", memo);

  dbf::Table zero;
  zero.fields = {{"EMPTY", 'C', 0, 0}, {"X", 'C', 1, 0}};
  zero.records = {{{"", "x"}, false}, {{"", ""}, true}};
  dbf::WriteTable(dir + "fixture-zero-length-field.dbf", zero);

  dbf::Table wide = dbf::Generated(12, 3);
  wide.records[1].deleted = true;
  dbf::WriteTable(dir + "fixture-v3-generated.dbf", wide);
  dbf::WriteTable(dir + "fixture-v2-generated.dbf", dbf::Generated(12, 3, 0x02));

  dbf::Table none;
  none.fields = {{"A", 'C', 4, 0}};
  dbf::WriteTable(dir + "fixture-no-records.dbf", none);
  dbf::WriteBytes(dir + "memo-dbase3.dbt", MemoFile(false));
  dbf::WriteBytes(dir + "memo-dbase4.dbt", MemoFile(true));

  dbf::WriteBytes(dir + "family-dbase3-memo.dbf", DbaseMemoSeed(false));
  dbf::WriteBytes(dir + "family-dbase4-memo.dbf", DbaseMemoSeed(true));
  dbf::Table iv;
  iv.fields = {{"RATE", 'F', 8, 2}, {"NAME", 'C', 4, 0}};
  iv.records = {{{"   -1.50", "a"}, false}, {{"", "b"}, true}};
  dbf::WriteTable(dir + "family-dbase4-no-memo.dbf", iv);
  dbf::WriteBytes(dir + "family-foxpro2-memo.dbf", FoxProSeed());
  const std::string data = "tests/data/";
  dbf::WriteBytes(dir + "family-vfp-dbfread-memotest.dbf", WithMemo(dbf::ReadBytes(data + "dbfread-memotest.dbf"),
                                                                     Text(dbf::ReadBytes(data + "dbfread-memotest.FPT"))));
  dbf::WriteBytes(dir + "family-vfp-every-type.dbf", VisualFoxProSeed());
  std::puts("fuzz corpus written");
  return 0;
}
