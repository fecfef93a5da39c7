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

  // One run of the program: one of the two allowed ends.
  void CheckRun(const fuzzpath::RunOutcome& o) {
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
  }
  // Runs one file, the plain way and the later families' way; returns the
  // outcome after checking each run is one of the two allowed ends. The
  // screen and output checked are the last run's, so the plain run is
  // checked by running it alone first.
  fuzzpath::Outcome Check(const fs::path& file) {
    SCOPED_TRACE(file.filename().string());
    std::vector<uint8_t> bytes = dbf::ReadBytes(file.string());
    fuzzpath::Outcome o = fuzzpath::ConvertTableBytes(bytes.data(), bytes.size());
    EXPECT_EQ(o.code, 0) << "the files could be written";
    EXPECT_EQ(o.memoOddities, 0) << "memo texts that break the memo reader's promises";
    CheckRun(o.later);
    {
      SCOPED_TRACE("plain");
      EXPECT_EQ(fuzzpath::RunOnce(false).code, o.plain.code);
      CheckRun(o.plain);
    }
    return o;
  }
  static std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
};

// The seeds are real tables, some with their memo file after the memo mark
// (named "family-*"): all of them convert the later families' way, and all
// but the later families' the plain way; the memo files alone are no
// tables. The kept failures may end either way, as long as it is one of the
// two.
TEST_F(HostileRegressions, SeedsConvertAndKeptFailuresConvertOrHalt) {
  std::vector<fs::path> seeds = Inputs("corpus");
  ASSERT_GE(seeds.size(), 10u);
  for (const fs::path& f : seeds) {
    fuzzpath::Outcome o = Check(f);
    const std::string ext = f.extension().string(), name = f.filename().string();
    const uint8_t version = dbf::ReadBytes(f.string()).at(0);
    if (ext == ".dbt" || ext == ".FPT") {
      EXPECT_EQ(o.plain.code, 210);
      EXPECT_EQ(o.later.code, 210);
      continue;
    }
    EXPECT_TRUE(o.later.converted) << name << " ended with " << o.later.code;
    if (version == 0x02 || version == 0x03 || version == 0x83) {
      EXPECT_TRUE(o.plain.converted || name.rfind("family-", 0) == 0) << name << " ended with " << o.plain.code;
    } else {
      EXPECT_EQ(o.plain.code, 210) << name;
    }
  }
  for (const fs::path& f : Inputs("regressions")) Check(f);
}

}  // namespace
