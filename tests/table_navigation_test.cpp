// Moving through records: SKIP, GoTop, GoBottom, the ends, the read hook.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

#include "tests/table_test_support.h"

// Counts every allocation of the process, so a test can show that walking a
// table allocates nothing.
namespace {
size_t newCalls = 0;
// Out of line, so the compiler never pairs an inlined free with new.
[[gnu::noinline]] void* Take(size_t n) { return std::malloc(n ? n : 1); }
[[gnu::noinline]] void Give(void* p) { std::free(p); }
}  // namespace
void* operator new(size_t n) {
  ++newCalls;
  if (void* p = Take(n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }

namespace {

using tabletest::TableTest;

int hookCalls = 0;
void CountingHook() { ++hookCalls; }

// A table of n records; field NO holds the record number.
dbf::Table Numbered(int n) {
  dbf::Table t;
  t.fields = {{"NO", 'N', 6, 0}, {"NAME", 'C', 8, 0}};
  for (int i = 1; i <= n; ++i) t.records.push_back({{std::to_string(i), "rec" + std::to_string(i)}, i == 3});
  return t;
}

int32_t Number() {
  int32_t v;
  std::memcpy(&v, FieldAddress(1), 4);
  return v;
}
std::string Name() { return std::string(reinterpret_cast<char*>(FieldAddress(2)) + 1, 8); }

class TableNav : public TableTest {
 protected:
  void Open(int n) {
    USE(Write("nums.dbf", Numbered(n)), nullptr, 0);
    hookCalls = 0;
    RecordReadHook = CountingHook;
  }
  void TearDown() override {
    RecordReadHook = nullptr;
    TableTest::TearDown();
  }
};

TEST_F(TableNav, UseLeavesTableOnRecordOne) {
  USE(Write("nums.dbf", Numbered(4)), nullptr, 0);
  EXPECT_EQ(RecNo(), 1);
  EXPECT_FALSE(dEOF());
  EXPECT_EQ(Number(), 1);
  EXPECT_EQ(Name(), "rec1    ");
}

TEST_F(TableNav, WalkToTheEndReadsLastRecordTwiceThenStopsPastEof) {
  const int n = 6;
  Open(n);
  std::vector<int32_t> seen;
  while (!dEOF()) {
    seen.push_back(Number());
    SKIP(1);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(hookCalls, n);  // records 2..N, then N once more
  EXPECT_EQ(RecNo(), n + 1);
  EXPECT_EQ(Number(), 0);
  EXPECT_EQ(Name(), "        ");
  EXPECT_HALT(212, "Database \"" + PathOf("NUMS.DBF") + "\" is past EOF. [SKIP]", SKIP(1));
}

TEST_F(TableNav, SkipForwardAcrossTheEnd) {
  Open(10);
  GoBottom();
  SKIP(-2);
  ASSERT_EQ(RecNo(), 8);
  hookCalls = 0;
  SKIP(5);  // reads 9, 10 and 10 again
  EXPECT_EQ(hookCalls, 3);
  EXPECT_EQ(RecNo(), 11);
  EXPECT_TRUE(dEOF());
  EXPECT_EQ(Number(), 0);
}

TEST_F(TableNav, SkipBackToTheStartSetsBof) {
  Open(5);
  SKIP(-1);  // reads 1, hits the start, GoTop reads 1 again
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(RecNo(), 1);
  EXPECT_TRUE(Area().bof);
  EXPECT_FALSE(dEOF());
  EXPECT_EQ(Number(), 1);
  SKIP(-1);  // at the start: nothing changes
  EXPECT_EQ(hookCalls, 2);
  EXPECT_TRUE(Area().bof);
  SKIP(2);
  EXPECT_EQ(RecNo(), 3);
  EXPECT_FALSE(Area().bof);
  SKIP(-10);
  EXPECT_EQ(RecNo(), 1);
  EXPECT_TRUE(Area().bof);
}

TEST_F(TableNav, SkipZeroRereadsOrDoesNothingPastTheEnd) {
  Open(3);
  SKIP(1);
  hookCalls = 0;
  SKIP(0);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(RecNo(), 2);
  EXPECT_EQ(Number(), 2);
  SKIP(5);
  hookCalls = 0;
  SKIP(0);
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(RecNo(), 4);
  EXPECT_TRUE(dEOF());
}

TEST_F(TableNav, BackFromPastTheEndAndGoTopGoBottom) {
  Open(4);
  SKIP(10);
  ASSERT_TRUE(dEOF());
  SKIP(-1);
  EXPECT_EQ(RecNo(), 4);
  EXPECT_FALSE(dEOF());
  EXPECT_EQ(Number(), 4);
  GoTop();
  EXPECT_EQ(Number(), 1);
  GoBottom();
  EXPECT_EQ(RecNo(), 4);
  EXPECT_EQ(Number(), 4);
}

TEST_F(TableNav, EmptyTableStaysPutAndRefusesSkips) {
  dbf::Table t = Numbered(0);
  USE(Write("none.dbf", t), nullptr, 0);
  RecordReadHook = CountingHook;
  hookCalls = 0;
  GoTop();
  GoBottom();
  SKIP(0);
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(RecNo(), 0);
  EXPECT_TRUE(dEOF());
  const std::string path = PathOf("NONE.DBF");
  EXPECT_HALT(212, "Database \"" + path + "\" is past EOF. [SKIP]", SKIP(1));
  USE("none.dbf", nullptr, 0);
  EXPECT_HALT(212, "Database \"" + path + "\" is empty. [SKIP]", SKIP(-1));
}

TEST_F(TableNav, DeletedRecordIsVisitedWithItsFlag) {
  Open(4);
  std::vector<int> flags;
  while (!dEOF()) {
    flags.push_back(*FieldAddress(0));
    SKIP(1);
  }
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(TableNav, RecordBeyondTheEndOfTheFileHalts) {
  // The header promises 5 records; the file holds 3 and a half.
  dbf::Table t = Numbered(4);
  t.recordCount = 5;
  t.endByte = false;
  std::vector<uint8_t> b = dbf::Build(t);
  b.resize(b.size() - 7);
  dbf::WriteBytes(dir_ + "/short.dbf", b);
  USE("short.dbf", nullptr, 0);
  SKIP(2);
  EXPECT_EQ(Number(), 3);
  const std::string context = "File:  " + PathOf("SHORT.DBF") + "  [GetDbfRecord]";
  EXPECT_HALT(213, context, SKIP(1));  // record 4 is cut
  USE("short.dbf", nullptr, 0);
  EXPECT_HALT(213, context, GoBottom());  // record 5 is not there at all
}

TEST_F(TableNav, GetDbfRecordRefusesNumbersOutOfRange) {
  Open(3);
  const std::string path = PathOf("NUMS.DBF");
  struct Case {
    int32_t n;
    const char* shown;
  } cases[] = {{0, "0"}, {4, "4"}, {-5, "-5"}, {1234567890, "123456"}, {-2147483647 - 1, "-21474"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    USE("nums.dbf", nullptr, 0);
    hookCalls = 0;
    EXPECT_HALT(212, "Invalid record number = " + std::string(c.shown) + " (" + path + ")  [GetDbfRecord]",
                GetDbfRecord(Area(), c.n));
    EXPECT_EQ(hookCalls, 0);
  }
}

TEST_F(TableNav, WalkingAllocatesNothingPerRecord) {
  Open(300);
  const size_t heap = plat::HeapInUse();
  const size_t calls = newCalls;
  while (!dEOF()) SKIP(1);
  SKIP(-300);
  GoBottom();
  EXPECT_EQ(newCalls, calls);
  EXPECT_EQ(plat::HeapInUse(), heap);
  EXPECT_EQ(hookCalls, 300 + 300 + 1);
}

// Offsets are 64-bit: a record beyond 4 GB is read from its own place. With
// a record length of 2^15, record 2 + 2^17 lies 2^32 bytes after record 2,
// where a 32-bit offset would land.
TEST_F(TableNav, RecordsBeyondFourGigabytesAreReadFromTheirOffset) {
  constexpr uint64_t kLen = 32768, kFar = 2 + (uint64_t{1} << 17);
  dbf::Table t;
  t.fields = {{"NO", 'N', 10, 0}, {"FILL", 'C', 255, 0}};
  t.recordLength = static_cast<uint16_t>(kLen);
  t.recordCount = static_cast<uint32_t>(kFar);
  t.endByte = false;
  const std::vector<uint8_t> header = dbf::Build(t);
  {
    std::ofstream out(dir_ + "/huge.dbf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    for (uint64_t n : {uint64_t{2}, kFar}) {
      std::string rec = " " + std::string(10 - std::to_string(n).size(), ' ') + std::to_string(n);
      rec.resize(kLen, ' ');
      out.seekp(static_cast<std::streamoff>(header.size() + (n - 1) * kLen));  // sparse in between
      out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
    }
    ASSERT_TRUE(out.good());
  }
  USE("huge.dbf", nullptr, 0);
  GoBottom();
  EXPECT_EQ(RecNo(), static_cast<int32_t>(kFar));
  EXPECT_EQ(Number(), static_cast<int32_t>(kFar));
  GetDbfRecord(Area(), 2);
  DecodeRecord();
  EXPECT_EQ(Number(), 2);
}

}  // namespace
