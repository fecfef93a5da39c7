// The committed sample tables are what the fixture code makes now, and they
// open and walk as tables.
#include "tests/table_test_support.h"

namespace {

using tabletest::TableTest;

// Compares each committed sample table byte for byte with what the fixture builds, then opens the
// same files and walks them to the end, checking record, field and deleted counts against the
// fixture's own description.
class TableExamples : public TableTest {};

TEST_F(TableExamples, CommittedFilesMatchTheFixture) {
  for (const dbf::NamedTable& t : dbf::ExampleTables()) {
    SCOPED_TRACE(t.fileName);
    const std::string path = std::string(KARVELO_SOURCE_DIR) + "/examples/" + t.fileName;
    EXPECT_EQ(dbf::ReadBytes(path), dbf::Build(t.table))
        << "regenerate with: cmake --build BUILD --target make_examples && BUILD/make_examples examples";
  }
}

TEST_F(TableExamples, EveryExampleWalksToItsEnd) {
  for (const dbf::NamedTable& t : dbf::ExampleTables()) {
    SCOPED_TRACE(t.fileName);
    USE(areas, std::string(KARVELO_SOURCE_DIR) + "/examples/" + t.fileName);
    EXPECT_EQ(RecCount(Area()), static_cast<int32_t>(t.table.records.size()));
    EXPECT_EQ(FieldCount(Area()), t.table.fields.size());
    int deleted = 0, walked = 0;
    while (!dEOF(Area())) {
      // Byte 0 of the record buffer is the deleted flag, 0 or 1, so the sum counts the deleted
      // records.
      deleted += *FieldAddress(Area(), 0);
      ++walked;
      SKIP(Area(), 1);
    }
    // Deleted records are walked and counted like the others.
    EXPECT_EQ(walked, RecCount(Area()));
    int expectDeleted = 0;
    for (const auto& r : t.table.records) expectDeleted += r.deleted;
    EXPECT_EQ(deleted, expectDeleted);
  }
}

}  // namespace
