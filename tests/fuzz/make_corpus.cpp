// Writes the fuzzer's seed tables made with the test fixture into
// tests/fuzz/corpus/ (run from the source folder): both layouts, every field
// type, deleted records, with and without the 1Ah end byte; memo files of
// the .DBT layouts. Small on purpose: the fuzzer grows its own corpus from
// these.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/dbf_fixture.h"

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
  std::puts("fuzz corpus written");
  return 0;
}
