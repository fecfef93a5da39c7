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

int32_t Number(WorkArea& wa) {
  int32_t v;
  std::memcpy(&v, FieldAddress(wa, 1), 4);
  return v;
}
std::string Name(WorkArea& wa) { return std::string(reinterpret_cast<char*>(FieldAddress(wa, 2)) + 1, 8); }

class TableNav : public TableTest {
 protected:
  void Open(int n) {
    USE(areas, Write("nums.dbf", Numbered(n)));
    hookCalls = 0;
    areas.hooks.recordReadHook = CountingHook;
  }
  void TearDown() override {
    areas.hooks.recordReadHook = nullptr;
    TableTest::TearDown();
  }
};

TEST_F(TableNav, UseLeavesTableOnRecordOne) {
  USE(areas, Write("nums.dbf", Numbered(4)));
  EXPECT_EQ(RecNo(Area()), 1);
  EXPECT_FALSE(dEOF(Area()));
  EXPECT_EQ(Number(Area()), 1);
  EXPECT_EQ(Name(Area()), "rec1    ");
}

TEST_F(TableNav, WalkToTheEndReadsLastRecordTwiceThenStopsPastEof) {
  const int n = 6;
  Open(n);
  std::vector<int32_t> seen;
  while (!dEOF(Area())) {
    seen.push_back(Number(Area()));
    SKIP(Area(), 1);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(hookCalls, n);  // records 2..N, then N once more
  EXPECT_EQ(RecNo(Area()), n + 1);
  EXPECT_EQ(Number(Area()), 0);
  EXPECT_EQ(Name(Area()), "        ");
  EXPECT_HALT(212, "Database \"" + PathOf("NUMS.DBF") + "\" is past EOF. [SKIP]", SKIP(Area(), 1));
}

// SkipOn is SKIP by 1 for a walk to the end: the same records, hooks and
// end, here over records that straddle the ends of the read block (265
// bytes each, a megabyte and more), walked both ways.
TEST_F(TableNav, SkipOnWalksAsSkipDoesAcrossTheReadBlocks) {
  dbf::Table t;
  t.fields = {{"NO", 'N', 6, 0}, {"NAME", 'C', 8, 0}, {"FILL", 'C', 250, 0}};
  const std::string fill(250, 'x');
  for (int i = 1; i <= 5000; ++i) t.records.push_back({{std::to_string(i), "rec" + std::to_string(i), fill}, i == 3});
  struct Walk {
    std::vector<int32_t> seen;
    int hooks = 0;
    int32_t recNo = 0, last = 0;
  };
  const auto walk = [&](void (*step)(WorkArea&)) {
    USE(areas, Write("wide.dbf", t));
    hookCalls = 0;
    areas.hooks.recordReadHook = CountingHook;
    Walk w;
    for (; !dEOF(Area()); step(Area())) w.seen.push_back(Number(Area()));
    w.hooks = hookCalls;
    w.recNo = RecNo(Area());
    w.last = Number(Area());
    return w;
  };
  const Walk bySkip = walk([](WorkArea& wa) { SKIP(wa, 1); });
  const Walk bySkipOn = walk(SkipOn);
  ASSERT_EQ(bySkip.seen.size(), 5000u);
  for (int32_t i = 0; i < 5000; ++i) ASSERT_EQ(bySkipOn.seen[size_t(i)], i + 1);
  EXPECT_EQ(bySkipOn.hooks, bySkip.hooks);
  EXPECT_EQ(bySkipOn.recNo, 5001);
  EXPECT_EQ(bySkipOn.last, bySkip.last);
  EXPECT_HALT(212, "Database \"" + PathOf("WIDE.DBF") + "\" is past EOF. [SKIP]", SkipOn(Area()));
}

TEST_F(TableNav, SkipForwardAcrossTheEnd) {
  Open(10);
  GoBottom(Area());
  SKIP(Area(), -2);
  ASSERT_EQ(RecNo(Area()), 8);
  hookCalls = 0;
  SKIP(Area(), 5);  // reads 9, 10 and 10 again
  EXPECT_EQ(hookCalls, 3);
  EXPECT_EQ(RecNo(Area()), 11);
  EXPECT_TRUE(dEOF(Area()));
  EXPECT_EQ(Number(Area()), 0);
}

TEST_F(TableNav, SkipBackToTheStartSetsBof) {
  Open(5);
  SKIP(Area(), -1);  // reads 1, hits the start, GoTop reads 1 again
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(RecNo(Area()), 1);
  EXPECT_TRUE(Area().bof);
  EXPECT_FALSE(dEOF(Area()));
  EXPECT_EQ(Number(Area()), 1);
  SKIP(Area(), -1);  // at the start: nothing changes
  EXPECT_EQ(hookCalls, 2);
  EXPECT_TRUE(Area().bof);
  SKIP(Area(), 2);
  EXPECT_EQ(RecNo(Area()), 3);
  EXPECT_FALSE(Area().bof);
  SKIP(Area(), -10);
  EXPECT_EQ(RecNo(Area()), 1);
  EXPECT_TRUE(Area().bof);
}

TEST_F(TableNav, SkipZeroRereadsOrDoesNothingPastTheEnd) {
  Open(3);
  SKIP(Area(), 1);
  hookCalls = 0;
  SKIP(Area(), 0);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(RecNo(Area()), 2);
  EXPECT_EQ(Number(Area()), 2);
  SKIP(Area(), 5);
  hookCalls = 0;
  SKIP(Area(), 0);
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(RecNo(Area()), 4);
  EXPECT_TRUE(dEOF(Area()));
}

TEST_F(TableNav, BackFromPastTheEndAndGoTopGoBottom) {
  Open(4);
  SKIP(Area(), 10);
  ASSERT_TRUE(dEOF(Area()));
  SKIP(Area(), -1);
  EXPECT_EQ(RecNo(Area()), 4);
  EXPECT_FALSE(dEOF(Area()));
  EXPECT_EQ(Number(Area()), 4);
  GoTop(Area());
  EXPECT_EQ(Number(Area()), 1);
  GoBottom(Area());
  EXPECT_EQ(RecNo(Area()), 4);
  EXPECT_EQ(Number(Area()), 4);
}

TEST_F(TableNav, EmptyTableStaysPutAndRefusesSkips) {
  dbf::Table t = Numbered(0);
  USE(areas, Write("none.dbf", t));
  areas.hooks.recordReadHook = CountingHook;
  hookCalls = 0;
  GoTop(Area());
  GoBottom(Area());
  SKIP(Area(), 0);
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(RecNo(Area()), 0);
  EXPECT_TRUE(dEOF(Area()));
  const std::string path = PathOf("NONE.DBF");
  EXPECT_HALT(212, "Database \"" + path + "\" is past EOF. [SKIP]", SKIP(Area(), 1));
  USE(areas, "none.dbf");
  EXPECT_HALT(212, "Database \"" + path + "\" is empty. [SKIP]", SKIP(Area(), -1));
}

TEST_F(TableNav, DeletedRecordIsVisitedWithItsFlag) {
  Open(4);
  std::vector<int> flags;
  while (!dEOF(Area())) {
    flags.push_back(*FieldAddress(Area(), 0));
    SKIP(Area(), 1);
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
  USE(areas, "short.dbf");
  SKIP(Area(), 2);
  EXPECT_EQ(Number(Area()), 3);
  const std::string context = "File:  " + PathOf("SHORT.DBF") + "  [GetDbfRecord]";
  EXPECT_HALT(213, context, SKIP(Area(), 1));  // record 4 is cut
  USE(areas, "short.dbf");
  EXPECT_HALT(213, context, GoBottom(Area()));  // record 5 is not there at all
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
    USE(areas, "nums.dbf");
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
  while (!dEOF(Area())) SKIP(Area(), 1);
  SKIP(Area(), -300);
  GoBottom(Area());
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
  USE(areas, "huge.dbf");
  GoBottom(Area());
  EXPECT_EQ(RecNo(Area()), static_cast<int32_t>(kFar));
  EXPECT_EQ(Number(Area()), static_cast<int32_t>(kFar));
  GetDbfRecord(Area(), 2);
  DecodeRecord(Area());
  EXPECT_EQ(Number(Area()), 2);
}

}  // namespace
