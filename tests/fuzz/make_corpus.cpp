// Writes the fuzzer's seed tables made with the test fixture into
// tests/fuzz/corpus/ (run from the source folder): both layouts, every field
// type, deleted records, with and without the 1Ah end byte. Small on purpose:
// the fuzzer grows its own corpus from these.
#include <cstdio>
#include <string>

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
  std::puts("fuzz corpus written");
  return 0;
}
