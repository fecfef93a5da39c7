// The record writer on its own: wide records whose lines run to many
// kilobytes, fields chosen more than once, trailing blanks cut.
#include <string>
#include <vector>

#include "app/merge_writer.h"
#include "table/navigation.h"
#include "table/use.h"
#include "table/workarea.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

class AppMergeWriter : public AppRun {};

TEST_F(AppMergeWriter, WideRecordsEveryFieldTwiceTrailingBlanksCut) {
  // 60 fields of 250 characters: one record's lines come to about 30 KB.
  dbf::Table t;
  for (int k = 1; k <= 60; ++k) t.fields.push_back({"C" + std::to_string(k), 'C', 250, 0});
  for (int r = 0; r < 3; ++r) {
    dbf::Record rec;
    for (int k = 1; k <= 60; ++k) {
      const int n = (k * 37 + r * 11) % 251;  // 0 to 250 characters, some blanks inside
      std::string v(static_cast<size_t>(n), static_cast<char>('A' + (k + r) % 26));
      if (n > 4) v[static_cast<size_t>(n / 2)] = ' ';
      rec.values.push_back(v);
    }
    t.records.push_back(rec);
  }
  Table("WIDE.DBF", t);
  USE(areas, "WIDE.DBF");
  std::vector<int32_t> fields;
  for (int k = 60; k >= 1; --k) fields.push_back(k);
  for (int k = 1; k <= 60; ++k) fields.push_back(k);

  plat::TextFile out;
  plat::TextAssign(&out, "OUT.REC");
  ASSERT_EQ(plat::TextRewrite(&out), 0);
  EXPECT_EQ(WriteMergeRecords(Area(), &out, fields), 0);
  EXPECT_EQ(plat::TextClose(&out), 0);
  EXPECT_TRUE(dEOF(Area()));

  std::string expected;
  for (const dbf::Record& rec : t.records) {
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string v = rec.values[static_cast<size_t>(fields[i] - 1)];
      while (!v.empty() && v.back() == ' ') v.pop_back();
      expected += v + (i + 1 < fields.size() ? "\\" : "") + "\r\n";
    }
    expected += "\r\n";
  }
  EXPECT_EQ(ReadFile("OUT.REC"), expected);
}

}  // namespace
