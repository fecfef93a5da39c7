// Tables over 4 GiB, made as sparse files: records beyond the 4 GiB offset
// are read from their own place (offsets are 64-bit), and a record count
// times record length beyond 32 bits reaches its end.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/merge_writer.h"
#include "tests/app_run.h"
#include "tests/table_test_support.h"

namespace {

// Record length 65535 and 65540 records: record 65540 starts 4,295,098,365
// bytes after record 1, beyond 2^32. A 32-bit offset would wrap to 131,069
// bytes after record 1, where the decoy record stands.
constexpr uint64_t kLen = 65535;
constexpr uint64_t kLast = 65540;
constexpr uint64_t kWrapped = ((kLast - 1) * kLen) & 0xFFFFFFFFu;

dbf::Table LargeTable(uint32_t count) {
  dbf::Table t;
  t.fields = {{"TAG", 'C', 8, 0}};
  t.recordLength = static_cast<uint16_t>(kLen);
  t.recordCount = count;
  t.endByte = false;
  return t;
}

// Writes the header, record 1 ("FIRST"), the last record ("LAST") and the
// decoy ("WRONG") at the wrapped offset; everything else is a hole. Returns
// an empty text, or why the file could not be made sparse.
std::string WriteSparseTable(const std::string& path, uint32_t count) {
  const std::vector<uint8_t> header = dbf::Build(LargeTable(count));
  const uint64_t h = header.size();
  const uint64_t size = h + kLast * kLen;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return std::string("open: ") + std::strerror(errno);
  std::string why;
  auto put = [&](uint64_t at, const std::string& bytes) {
    if (why.empty() && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) !=
                           static_cast<ssize_t>(bytes.size()))
      why = std::string("pwrite: ") + std::strerror(errno);
  };
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) why = std::string("ftruncate: ") + std::strerror(errno);
  put(0, std::string(header.begin(), header.end()));
  put(h, " FIRST   ");
  put(h + kWrapped, " WRONG   ");
  put(h + (kLast - 1) * kLen, " LAST    ");
  struct stat st {};
  if (why.empty() && ::fstat(fd, &st) != 0) why = std::string("fstat: ") + std::strerror(errno);
  if (why.empty() && static_cast<uint64_t>(st.st_blocks) * 512 > 64u * 1024 * 1024)
    why = "the file system stored " + std::to_string(st.st_blocks * 512) + " bytes: no sparse files here";
  ::close(fd);
  if (!why.empty()) ::unlink(path.c_str());
  return why;
}

class HostileLarge : public apptest::AppRun {};

// Both ends of the 4.3 GB table: record 1, the last record, then the writer
// from the last record but one to the end, beyond 4 GiB (never the decoy),
// and record 1 again, back across 4 GiB. make bench walks the
// whole table through the program.
TEST_F(HostileLarge, BothEndsOfATableOverFourGigabytesAreReadFromTheirOwnOffsets) {
  const std::string why = WriteSparseTable(Path("BIG.DBF"), static_cast<uint32_t>(kLast));
  ASSERT_EQ(why, "") << "a sparse table over 4 GiB is needed for this test";
  USE(areas, "BIG");
  const auto tag = [this] { return std::string(reinterpret_cast<const char*>(CharacterField(Area(), 1)), 8); };
  EXPECT_EQ(tag(), "FIRST   ");

  GoBottom(Area());
  EXPECT_EQ(tag(), "LAST    ");
  SKIP(Area(), -1);  // a hole: eight NUL bytes
  EXPECT_EQ(RecNo(Area()), static_cast<int32_t>(kLast - 1));
  plat::TextFile out;
  plat::TextAssign(&out, "OUT.REC");
  ASSERT_EQ(plat::TextRewrite(&out), 0);
  const std::vector<int32_t> fields = {1};
  EXPECT_EQ(WriteMergeRecords(Area(), &out, fields), 0);
  EXPECT_EQ(plat::TextClose(&out), 0);
  EXPECT_TRUE(dEOF(Area()));
  EXPECT_EQ(ReadFile("OUT.REC"), std::string(8, '\0') + "\r\n\r\nLAST\r\n\r\n");

  GoTop(Area());
  EXPECT_EQ(tag(), "FIRST   ");
  CloseAll(areas);
}

class HostileLargeTable : public tabletest::TableTest {};

// Straight to the end: the last record is read from beyond 4 GiB, and a
// count one higher than the file holds halts with 213 at that record.
TEST_F(HostileLargeTable, LastRecordBeyondFourGigabytesAndOneMoreThanTheFileHolds) {
  ASSERT_EQ(WriteSparseTable(dir_ + "/big.dbf", static_cast<uint32_t>(kLast)), "");
  USE(areas, "big");
  GoBottom(Area());
  EXPECT_EQ(RecNo(Area()), static_cast<int32_t>(kLast));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FieldAddress(Area(), 1)), 9), "\x08LAST    ");

  ASSERT_EQ(WriteSparseTable(dir_ + "/big.dbf", static_cast<uint32_t>(kLast + 1)), "");
  USE(areas, "big");
  EXPECT_HALT(213, "File:  " + PathOf("BIG.DBF") + "  [GetDbfRecord]", GoBottom(Area()));
}

}  // namespace
