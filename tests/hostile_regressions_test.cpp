// Every seed of the fuzzer's corpus and every input that ever failed it,
// through the fuzzer's own path in the normal build: each ends in a clean
// conversion or on the halt screen with its code, never anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files.h"
#include "tests/dbf_fixture.h"
#include "tests/fuzz/table_path.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const char* folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(std::string(KARVELO_SOURCE_DIR) + "/tests/fuzz/" + folder))
    if (e.is_regular_file() && e.path().extension() != ".md") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class HostileRegressions : public ::testing::Test {
 protected:
  std::string dir, oldDir;
  void SetUp() override {
    dir = dbf::ScratchDir("karvelo-hostile-reg");
    ASSERT_EQ(plat::GetCurDir(&oldDir), 0);
    ASSERT_EQ(plat::ChDir(dir), 0);
  }
  void TearDown() override {
    plat::ChDir(oldDir);
    dbf::RemoveTree(dir);
  }

  // Runs one file; returns the outcome after checking it is one of the two
  // allowed ends.
  fuzzpath::Outcome Check(const fs::path& file) {
    SCOPED_TRACE(file.filename().string());
    std::vector<uint8_t> bytes = dbf::ReadBytes(file.string());
    fuzzpath::Outcome o = fuzzpath::ConvertTableBytes(bytes.data(), bytes.size());
    EXPECT_EQ(o.memoOddities, 0) << "memo texts that break the memo reader's promises";
    if (o.converted) {
      std::string rec = AsString(dbf::ReadBytes(dir + "/" + fuzzpath::kOutputName));
      EXPECT_EQ(rec.rfind("@TEMPLATE{\r\n", 0), 0u);
      EXPECT_NE(rec.find("@DATA\r\n"), std::string::npos);
      EXPECT_EQ(o.reads, o.records) << "every record is read once";
      EXPECT_EQ(o.mismatches, 0) << "values decoded on demand differ from the whole record decoded";
    } else {
      EXPECT_TRUE(o.halted) << "exit code " << o.code;
      EXPECT_GT(o.code, 0);
      EXPECT_EQ(plat::ScreenRow(2), "Program halted.");
      EXPECT_EQ(plat::ScreenRow(3).rfind("Error # ", 0), 0u) << plat::ScreenRow(3);
    }
    return o;
  }
  static std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
};

// The seeds are real tables: all of them convert but the later-family one
// and the memo files, which are no tables. The kept failures may end either
// way, as long as it is one of the two.
TEST_F(HostileRegressions, SeedsConvertAndKeptFailuresConvertOrHalt) {
  std::vector<fs::path> seeds = Inputs("corpus");
  ASSERT_GE(seeds.size(), 10u);
  for (const fs::path& f : seeds) {
    fuzzpath::Outcome o = Check(f);
    const std::string ext = f.extension().string();
    if (f.filename() == "dbfread-memotest.dbf" || ext == ".dbt" || ext == ".FPT") {
      EXPECT_EQ(o.code, 210);
    } else {
      EXPECT_TRUE(o.converted) << f.filename() << " ended with " << o.code;
    }
  }
  for (const fs::path& f : Inputs("regressions")) Check(f);
}

}  // namespace
