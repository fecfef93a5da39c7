// The halt screen at the end of a whole run: a table refused in a deep
// folder, whose path makes the context longer than a row.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app_run.h"

namespace {

using namespace apptest;

class AppHaltScreen : public AppRun {};

TEST_F(AppHaltScreen, ALongPathKeepsTheWholeBoxInView) {
  const std::string folder = std::string(60, 'd');
  std::filesystem::create_directory(Path(folder));
  dbf::Table t;
  t.fields = {{"NAME", 'C', 8, 0}};
  std::vector<uint8_t> bad = dbf::Build(t);
  bad[0] = 0x30;  // not a dBASE version byte
  dbf::WriteBytes(Path(folder + "/BAD.DBF"), bad);
  auto run = Run({folder + "/BAD"}, {});
  EXPECT_EQ(run.exitCode, 210);
  // The context wraps over as many rows as it needs; the box grows by them.
  std::string context = Upper(Text(Path(folder + "/BAD.DBF"))).str() + " is not a dBASE database.";
  ASSERT_GT(context.size(), 80u);
  std::vector<std::string> rows = {"", "Program halted.", "Error # 210 (Not a dBASE data file)"};
  int row = 4;
  std::string shown;
  for (; row <= 25 && plat::ScreenRow(row) != std::string(80, '-'); ++row) shown += plat::ScreenRow(row);
  EXPECT_EQ(shown.rfind(context, 0), 0u) << Screen();
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(plat::ScreenRow(r), rows[size_t(r - 1)]) << Screen();
  EXPECT_EQ(plat::ScreenRow(row), std::string(80, '-')) << Screen();
  EXPECT_EQ(plat::ScreenRow(row + 1), "");
  EXPECT_EQ(plat::CellAttr(1, row + 1), 0x0E);  // the box's last row
}

}  // namespace
