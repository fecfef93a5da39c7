// DOS-style file services over the real file system, each test in a fresh
// temporary directory that is also the current directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A byte pattern that differs at every offset within a block and between blocks.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

std::vector<std::string> Names(const std::vector<plat::DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAt(plat::File* f, uint64_t offset, size_t n) {
  std::string got(n, '\0');
  size_t count = 0;
  EXPECT_EQ(plat::FileSeek(f, offset), 0);
  EXPECT_EQ(plat::FileRead(f, got.data(), n, &count), 0);
  got.resize(count);
  return got;
}

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path p = fs::temp_directory_path() / ("karvelo-files-" + std::to_string(rd()));
      if (fs::create_directory(p)) {
        dir_ = p;
        break;
      }
    }
    ASSERT_FALSE(dir_.empty());
    fs::current_path(dir_);
    dir_ = fs::current_path();  // as getcwd spells it
  }
  void TearDown() override {
    plat::InjectWriteFault(SIZE_MAX);
    fs::current_path(home_);
    std::error_code ec;
    // Read-only entries must be writable again before removal.
    for (auto it = fs::recursive_directory_iterator(dir_, ec); it != fs::recursive_directory_iterator(); ++it)
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Cwd() const { return dir_.string(); }

  // True when the process can write to files without write permission (root).
  bool IgnoresPermissions() {
    WriteRaw("perm-probe", "x");
    fs::permissions("perm-probe", fs::perms::owner_read, fs::perm_options::replace);
    bool writable = std::ofstream("perm-probe", std::ios::app).good();
    fs::permissions("perm-probe", fs::perms::owner_all, fs::perm_options::replace);
    fs::remove("perm-probe");
    return writable;
  }

  fs::path home_;
  fs::path dir_;
};

TEST_F(PlatformFiles, FullPathExpandsAndUpperCases) {
  const std::string cwd = Upper(Cwd());
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"customer.dbf", cwd + "/CUSTOMER.DBF"},
      {"a/../b.dbf", cwd + "/B.DBF"},
      {"./x/./y/", cwd + "/X/Y"},
      {"..", Upper(dir_.parent_path().string())},
      {"C:data\\t.dbf", cwd + "/DATA/T.DBF"},
      {"c:\\abs\\x.dbf", "/ABS/X.DBF"},
      {"\\usr\\Lib", "/USR/LIB"},
      {"/../../x", "/X"},
      {"//a///b", "/A/B"},
      {"", cwd},
      {"/", "/"},
      {"/\x82t\xE9-z.dbf", "/\x82T\xE9-Z.DBF"},  // only a to z change
  };
  for (const Case& c : cases) EXPECT_EQ(plat::FullPath(c.in), c.out) << c.in;
}

TEST_F(PlatformFiles, ResolveCaseFindsNamesAsStored) {
  fs::create_directories("Data/Sub");
  WriteRaw("Data/Customer.DBF", "c");
  WriteRaw("a.dbf", "lower");
  WriteRaw("A.DBF", "upper");
  WriteRaw("b.Dbf", "b");
  WriteRaw("B.dBF", "B");
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"DATA/CUSTOMER.DBF", "Data/Customer.DBF"},
      {"data\\customer.dbf", "Data/Customer.DBF"},
      {"C:data/sub/", "Data/Sub/"},
      {"a.dbf", "a.dbf"},   // exact match wins
      {"A.DBF", "A.DBF"},
      {"a.DBF", "A.DBF"},   // no exact match: smallest in byte order
      {"B.DBF", "B.dBF"},
      {"DATA/missing/CUSTOMER.DBF", "Data/missing/CUSTOMER.DBF"},
      {"nothing.dbf", "nothing.dbf"},
      {"./data/../A.dbf", "./Data/../A.DBF"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::ResolveCase(c.in), c.out) << c.in;
  EXPECT_EQ(plat::ResolveCase(plat::FullPath("data/customer.dbf")), Cwd() + "/Data/Customer.DBF");
}

TEST_F(PlatformFiles, UpperCasedFullPathOpensTheStoredFile) {
  fs::create_directory("My Tables");
  WriteRaw("My Tables/customer.dbf", "stored bytes");
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, plat::FullPath("my tables\\CUSTOMER.DBF"), plat::OpenMode::Read), 0);
  EXPECT_EQ(ReadAt(&f, 0, 100), "stored bytes");
  EXPECT_EQ(plat::FileClose(&f), 0);
  EXPECT_EQ(f.fd, -1);
  EXPECT_EQ(plat::FileClose(&f), 6);  // not open any more
}

// A File closes its descriptor when it goes, also after it was moved, and
// a File moved into an open one closes that one first.
TEST_F(PlatformFiles, AFileClosesItselfWhenItGoes) {
  WriteRaw("a", "first");
  WriteRaw("b", "second");
  const auto openDescriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = openDescriptors();
  {
    plat::File a, b;
    ASSERT_EQ(plat::FileOpen(&a, "a", plat::OpenMode::Read), 0);
    ASSERT_EQ(plat::FileOpen(&b, "b", plat::OpenMode::Read), 0);
    EXPECT_EQ(ReadAt(&a, 0, 100), "first");  // a read block too
    plat::File moved(std::move(a));
    EXPECT_EQ(a.fd, -1);
    EXPECT_EQ(ReadAt(&moved, 1, 100), "irst");
    moved = std::move(b);
    EXPECT_EQ(openDescriptors(), before + 1);
    EXPECT_EQ(ReadAt(&moved, 0, 100), "second");
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PlatformFiles, OpenErrorsMapToDosCodes) {
  fs::create_directory("sub");
  WriteRaw("plain.txt", "x");
  struct Case {
    std::string name;
    plat::OpenMode mode;
    int code;
  };
  const Case cases[] = {
      {"missing.dbf", plat::OpenMode::Read, 2},
      {"SUB/missing.dbf", plat::OpenMode::Read, 2},
      {"nodir/x.dbf", plat::OpenMode::Read, 3},
      {"nodir/deeper/x.dbf", plat::OpenMode::ReadWrite, 3},
      {"plain.txt/x.dbf", plat::OpenMode::Read, 3},
      {"sub", plat::OpenMode::Read, 5},  // a directory is not a file
      {"SUB", plat::OpenMode::ReadWrite, 5},
  };
  for (const Case& c : cases) {
    plat::File f;
    EXPECT_EQ(plat::FileOpen(&f, c.name, c.mode), c.code) << c.name;
    EXPECT_EQ(f.fd, -1) << c.name;
  }
  plat::File f;
  EXPECT_EQ(plat::FileCreate(&f, "nodir/new.txt", false), 3);
  EXPECT_EQ(plat::FileCreate(&f, "sub", false), 5);
  EXPECT_EQ(plat::FileCreate(&f, "sub", true), 5);
  size_t got = 1;
  char c;
  EXPECT_EQ(plat::FileRead(&f, &c, 1, &got), 6);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(plat::FileWrite(&f, "x", 1), 6);
}

TEST_F(PlatformFiles, ReadOnlyFileOpensForReading) {
  WriteRaw("locked.dbf", "read me");
  fs::permissions("locked.dbf", fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "LOCKED.DBF", plat::OpenMode::Read), 0);
  EXPECT_EQ(ReadAt(&f, 5, 10), "me");
  char c = 'x';
  EXPECT_EQ(plat::FileWrite(&f, &c, 1), 5);  // opened for reading only
  plat::FileClose(&f);
  if (!IgnoresPermissions()) {
    EXPECT_EQ(plat::FileOpen(&f, "locked.dbf", plat::OpenMode::ReadWrite), 5);
    EXPECT_EQ(plat::FileOpen(&f, "locked.dbf", plat::OpenMode::Write), 5);
  }
  EXPECT_EQ(plat::FileErase("locked.dbf"), 5);  // read-only files are not erased
  EXPECT_TRUE(fs::exists("locked.dbf"));
}

TEST_F(PlatformFiles, BufferedReadsGiveTheRightBytes) {
  const size_t size = 3 * plat::files_detail::kReadBlock + 1234;
  const std::string data = Pattern(size);
  WriteRaw("big.dbf", data);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "big.dbf", plat::OpenMode::Read), 0);
  uint64_t fileSize = 0;
  ASSERT_EQ(plat::FileSize(&f, &fileSize), 0);
  EXPECT_EQ(fileSize, size);

  const size_t block = plat::files_detail::kReadBlock;
  struct Case {
    uint64_t offset;
    size_t n;
  };
  const Case cases[] = {
      {0, 100},             {block - 50, 100},     // across the first block end
      {10, 20},             {block * 2 - 1, 2},    // back, then across another end
      {block + 7, block},   {3, 2 * block + 5},    // reads larger than the block
      {size - 10, 100},     {block - 1, 1},        // short at the end; last byte of a block
      {size, 10},           {size + 1000, 10},     // at and beyond the end
      {UINT64_MAX - 5, 10},
  };
  for (const Case& c : cases) {
    std::string expect = c.offset < size ? data.substr(c.offset, c.n) : "";
    EXPECT_EQ(ReadAt(&f, c.offset, c.n), expect) << c.offset << "+" << c.n;
    EXPECT_EQ(f.pos, c.offset + expect.size());
  }

  // Walking records forwards and backwards across every block boundary.
  const size_t rec = 300;
  std::string got(rec, '\0');
  for (uint64_t r = 0; r * rec < size; ++r) {
    size_t count = 0;
    ASSERT_EQ(plat::FileSeek(&f, r * rec), 0);
    ASSERT_EQ(plat::FileRead(&f, got.data(), rec, &count), 0);
    ASSERT_EQ(got.substr(0, count), data.substr(r * rec, rec)) << r;
  }
  for (uint64_t r = size / rec; r-- > 0;) {
    size_t count = 0;
    ASSERT_EQ(plat::FileSeek(&f, r * rec), 0);
    ASSERT_EQ(plat::FileRead(&f, got.data(), rec, &count), 0);
    ASSERT_EQ(got.substr(0, count), data.substr(r * rec, rec)) << r;
  }
  EXPECT_EQ(plat::FileClose(&f), 0);
}

// A walk that takes each record where the read block holds it: the bytes
// are right forwards and backwards, they lie in the block unless they run
// across its end (then in the spare), and the end of the file reads short.
TEST_F(PlatformFiles, InPlaceReadsUseTheBlockOrTheSpare) {
  const size_t block = plat::files_detail::kReadBlock;
  const size_t size = 3 * block + 1234;
  const std::string data = Pattern(size);
  WriteRaw("big.dbf", data);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "big.dbf", plat::OpenMode::Read), 0);
  const size_t rec = 300;
  std::vector<uint8_t> spare(rec);
  auto readRecord = [&](uint64_t r) {
    const uint8_t* bytes = nullptr;
    size_t got = 0;
    EXPECT_EQ(plat::FileSeek(&f, r * rec), 0);
    EXPECT_EQ(plat::FileReadInPlace(&f, rec, spare.data(), &bytes, &got), 0);
    const std::string expect = r * rec < size ? data.substr(r * rec, rec) : "";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), got), expect) << r;
    EXPECT_EQ(f.pos, r * rec + got);
    const bool inBlock = bytes >= f.buf && bytes + got <= f.buf + f.bufLen;
    return inBlock ? 'b' : bytes == spare.data() ? 's' : '?';
  };
  const uint64_t whole = size / rec;
  std::string forwards, backwards;
  for (uint64_t r = 0; r < whole; ++r) forwards += readRecord(r);
  EXPECT_EQ(readRecord(whole), 's');      // the short one at the end
  EXPECT_EQ(readRecord(whole + 1), 's');  // past it: nothing
  for (uint64_t r = whole; r-- > 0;) backwards += readRecord(r);
  // Every record that crosses a block end was read into the spare, and only those.
  const size_t across = static_cast<size_t>(std::count(forwards.begin(), forwards.end(), 's'));
  EXPECT_EQ(across, size / block);
  EXPECT_EQ(std::count(forwards.begin(), forwards.end(), '?'), 0);
  EXPECT_EQ(std::count(backwards.begin(), backwards.end(), '?'), 0);
  EXPECT_LE(static_cast<size_t>(std::count(backwards.begin(), backwards.end(), 's')), across);
  EXPECT_EQ(plat::FileClose(&f), 0);
}

// A seek inside the buffered block is served without reading the file again;
// one outside it reads afresh. Changing the file behind the reader's back
// shows which happened.
TEST_F(PlatformFiles, SeekInsideBlockKeepsTheBlock) {
  const size_t block = plat::files_detail::kReadBlock;
  const std::string data = Pattern(2 * block + 100);
  WriteRaw("t.dbf", data);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "t.dbf", plat::OpenMode::Read), 0);
  ASSERT_EQ(ReadAt(&f, 0, 10), data.substr(0, 10));
  {
    std::fstream out("t.dbf", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(1000);
    out.write("CHANGED", 7);
    out.seekp(static_cast<std::streamoff>(block + 500));
    out.write("CHANGED", 7);
  }
  EXPECT_EQ(ReadAt(&f, 1000, 7), data.substr(1000, 7));  // still the block read first
  EXPECT_EQ(ReadAt(&f, block + 500, 7), "CHANGED");      // a new block
  plat::FileClose(&f);
}

// A positioned read goes to the file every time and leaves the position and
// the buffered block alone; at the end it gives what is there; a FIFO has
// no offsets.
TEST_F(PlatformFiles, PositionedReadsBypassTheBlock) {
  const std::string data = Pattern(5000);
  WriteRaw("t.dbt", data);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "T.DBT", plat::OpenMode::Read), 0);
  ASSERT_EQ(ReadAt(&f, 0, 10), data.substr(0, 10));  // fills the block
  {
    std::fstream out("t.dbt", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(1000);
    out.write("CHANGED", 7);
  }
  std::string got(7, '\0');
  size_t count = 0;
  EXPECT_EQ(plat::FileReadAt(&f, got.data(), 7, 1000, &count), 0);
  EXPECT_EQ(got.substr(0, count), "CHANGED");
  EXPECT_EQ(f.pos, 10u);
  EXPECT_EQ(ReadAt(&f, 1000, 7), data.substr(1000, 7));  // the block is as it was
  got.assign(100, '\0');
  EXPECT_EQ(plat::FileReadAt(&f, got.data(), 100, 4990, &count), 0);
  EXPECT_EQ(got.substr(0, count), data.substr(4990));
  EXPECT_EQ(plat::FileReadAt(&f, got.data(), 100, 1u << 20, &count), 0);
  EXPECT_EQ(count, 0u);
  plat::FileClose(&f);
  EXPECT_EQ(plat::FileReadAt(&f, got.data(), 1, 0, &count), 6);

  if (std::system("mkfifo pipe.dbt 2>/dev/null") != 0) return;
  ASSERT_EQ(plat::FileOpen(&f, "pipe.dbt", plat::OpenMode::Read), 0);
  EXPECT_EQ(plat::FileReadAt(&f, got.data(), 1, 0, &count), 5);
  plat::FileClose(&f);
}

// Walking backwards, the block read for a record just before the current
// block ends with that record, so the records before it need no new read.
TEST_F(PlatformFiles, BackwardWalkReadsWholeBlocks) {
  const size_t block = plat::files_detail::kReadBlock;
  const std::string data = Pattern(3 * block);
  WriteRaw("t.dbf", data);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "t.dbf", plat::OpenMode::Read), 0);
  const uint64_t top = 2 * block;
  ASSERT_EQ(ReadAt(&f, top, 100), data.substr(top, 100));
  ASSERT_EQ(ReadAt(&f, top - 100, 100), data.substr(top - 100, 100));
  {
    std::fstream out("t.dbf", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(top - block + 10));
    out.write("CHANGED", 7);
  }
  EXPECT_EQ(ReadAt(&f, top - block + 10, 7), data.substr(top - block + 10, 7));
  plat::FileClose(&f);
}

// The kernel copies into a buffer off a cache line several times slower, so
// block buffers are aligned to a page whatever the heap holds.
TEST_F(PlatformFiles, BlockBuffersArePageAligned) {
  std::vector<uint8_t*> blocks;
  for (size_t n : {size_t{100}, plat::files_detail::kTextBlock, plat::files_detail::kReadBlock, size_t{100}}) {
    uint8_t* b = plat::files_detail::NewBlock(n);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 4096, 0u) << n;
    b[n - 1] = 1;
    blocks.push_back(b);
  }
  for (uint8_t* b : blocks) plat::files_detail::FreeBlock(b);
}

TEST_F(PlatformFiles, WriteThroughTheSameFileIsSeenByLaterReads) {
  WriteRaw("rw.dbf", "0123456789");
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "rw.dbf", plat::OpenMode::ReadWrite), 0);
  EXPECT_EQ(ReadAt(&f, 0, 4), "0123");
  ASSERT_EQ(plat::FileSeek(&f, 5), 0);
  ASSERT_EQ(plat::FileWrite(&f, "AB", 2), 0);
  EXPECT_EQ(f.pos, 7u);
  EXPECT_EQ(ReadAt(&f, 0, 20), "01234AB789");
  plat::FileClose(&f);
  EXPECT_EQ(ReadRaw("rw.dbf"), "01234AB789");
}

TEST_F(PlatformFiles, OffsetsBeyondFourGigabytes) {
  const uint64_t far = (uint64_t{5} << 30) + 17;
  plat::File f;
  ASSERT_EQ(plat::FileCreate(&f, "huge.dbf", true), 0);
  ASSERT_EQ(plat::FileSeek(&f, far), 0);
  int rc = plat::FileWrite(&f, "Z!", 2);
  if (rc == 101) GTEST_SKIP() << "file system refuses sparse files this large";
  ASSERT_EQ(rc, 0);
  uint64_t size = 0;
  ASSERT_EQ(plat::FileSize(&f, &size), 0);
  EXPECT_EQ(size, far + 2);
  EXPECT_EQ(ReadAt(&f, far - 1, 10), std::string("\0Z!", 3));
  plat::FileClose(&f);
}

TEST_F(PlatformFiles, ExclusiveCreateNeverTruncates) {
  fs::create_directory("Sub");
  WriteRaw("exist.txt", "keep me");
  plat::File f;
  EXPECT_EQ(plat::FileCreate(&f, "exist.txt", true), 5);
  EXPECT_EQ(plat::FileCreate(&f, "EXIST.TXT", true), 5);  // the same name on DOS
  EXPECT_EQ(ReadRaw("exist.txt"), "keep me");

  // Not exclusive: the existing file, in whatever case, is truncated.
  ASSERT_EQ(plat::FileCreate(&f, "EXIST.TXT", false), 0);
  ASSERT_EQ(plat::FileWrite(&f, "new", 3), 0);
  plat::FileClose(&f);
  EXPECT_EQ(ReadRaw("exist.txt"), "new");
  EXPECT_FALSE(fs::exists("EXIST.TXT"));

  // A new file: directory resolved, final name as given.
  ASSERT_EQ(plat::FileCreate(&f, "SUB\\New.Txt", true), 0);
  plat::FileClose(&f);
  EXPECT_TRUE(fs::exists("Sub/New.Txt"));
}

TEST_F(PlatformFiles, RenameNeverReplaces) {
  fs::create_directory("Dest");
  WriteRaw("a.txt", "A");
  WriteRaw("b.txt", "B");
  struct Case {
    std::string from, to;
    int code;
  };
  const Case refused[] = {
      {"a.txt", "b.txt", 5},
      {"A.TXT", "B.TXT", 5},      // an existing name in another case
      {"a.txt", "dest", 5},       // a directory
      {"missing.txt", "c.txt", 2},
      {"nodir/a.txt", "c.txt", 3},
      {"a.txt", "nodir/c.txt", 3},
  };
  for (const Case& c : refused) EXPECT_EQ(plat::FileRename(c.from, c.to), c.code) << c.from << " " << c.to;
  EXPECT_EQ(ReadRaw("a.txt"), "A");
  EXPECT_EQ(ReadRaw("b.txt"), "B");

  EXPECT_EQ(plat::FileRename("A.TXT", "DEST/Moved.Txt"), 0);
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_EQ(ReadRaw("Dest/Moved.Txt"), "A");
  // A file may take another case of its own name.
  EXPECT_EQ(plat::FileRename("b.txt", "B.TXT"), 0);
  EXPECT_EQ(ReadRaw("B.TXT"), "B");
  EXPECT_FALSE(fs::exists("b.txt"));
}

TEST_F(PlatformFiles, EraseAndDirectories) {
  WriteRaw("file.txt", "x");
  EXPECT_EQ(plat::FileErase("FILE.TXT"), 0);
  EXPECT_FALSE(fs::exists("file.txt"));
  EXPECT_EQ(plat::FileErase("file.txt"), 2);
  EXPECT_EQ(plat::FileErase("nodir/file.txt"), 3);

  EXPECT_EQ(plat::MkDir("Work"), 0);
  EXPECT_EQ(plat::MkDir("WORK"), 5);
  EXPECT_EQ(plat::MkDir("nodir/x"), 3);
  EXPECT_EQ(plat::FileErase("work"), 5);
  WriteRaw("Work/inner.txt", "x");
  EXPECT_EQ(plat::RmDir("WORK"), 5);  // not empty
  EXPECT_EQ(plat::RmDir("gone"), 3);

  EXPECT_EQ(plat::ChDir("c:WORK"), 0);
  std::string cur;
  ASSERT_EQ(plat::GetCurDir(&cur), 0);
  EXPECT_EQ(cur, Cwd() + "/Work");
  EXPECT_EQ(plat::RmDir("."), 16);
  EXPECT_EQ(plat::FileErase("INNER.TXT"), 0);
  EXPECT_EQ(plat::ChDir(".."), 0);
  EXPECT_EQ(plat::ChDir("gone"), 3);
  EXPECT_EQ(plat::RmDir("work"), 0);
  EXPECT_FALSE(fs::exists("Work"));
  ASSERT_EQ(plat::GetCurDir(&cur), 0);
  EXPECT_EQ(cur, Cwd());
}

TEST_F(PlatformFiles, FindFilesMasksAndAttributes) {
  WriteRaw("customer.dbf", "12345");
  WriteRaw("ORDERS.DBF", "1");
  WriteRaw("readme", "");
  WriteRaw("notes.txt", "");
  WriteRaw(".hidden.dbf", "");
  WriteRaw("ro.dbf", "");
  fs::permissions("ro.dbf", fs::perms::owner_read | fs::perms::others_read, fs::perm_options::replace);
  fs::create_directory("Sub.dbf");
  WriteRaw("Sub.dbf/Inner.DBF", "");
  fs::create_symlink("customer.dbf", "link.dbf");
  fs::create_symlink("nowhere", "dangle.dbf");

  using plat::kAttrDirectory;
  using plat::kAttrHidden;
  using plat::kAttrSystem;
  using V = std::vector<std::string>;
  struct Case {
    std::string pattern;
    uint8_t mask;
    int code;
    V names;
  };
  const V dbf = {"ORDERS.DBF", "customer.dbf", "link.dbf", "ro.dbf"};
  const V all = {"ORDERS.DBF", "customer.dbf", "link.dbf", "notes.txt", "readme", "ro.dbf"};
  const Case cases[] = {
      {"*.DBF", 0, 0, dbf},
      {"*.dbf", plat::kAttrReadOnly, 0, dbf},  // read-only never hides an entry
      {"*.Dbf", kAttrHidden, 0, {".hidden.dbf", "ORDERS.DBF", "customer.dbf", "link.dbf", "ro.dbf"}},
      {"*.DBF", kAttrDirectory, 0, {"ORDERS.DBF", "Sub.dbf", "customer.dbf", "link.dbf", "ro.dbf"}},
      {"*.DBF", kAttrSystem, 0, {"ORDERS.DBF", "customer.dbf", "dangle.dbf", "link.dbf", "ro.dbf"}},
      {"*", 0, 0, all},
      {"*.*", 0, 0, all},
      {"*.", 0, 0, {"readme"}},
      {"C*", 0, 0, {"customer.dbf"}},
      {"o?ders.dbf", 0, 0, {"ORDERS.DBF"}},
      {"??.DBF", 0, 0, {"ro.dbf"}},
      {"?.DBF", 0, 2, {}},
      {"READ?", 0, 2, {}},  // "?" takes exactly one character
      {"nomatch*", 0, 2, {}},
      {".hidden.dbf", 0, 2, {}},
      {"missing/*.dbf", 0, 3, {}},
      {"SUB.DBF\\*.*", 0, 0, {"Inner.DBF"}},
      {"C:" + Cwd() + "/*.TXT", 0, 0, {"notes.txt"}},
  };
  for (const Case& c : cases) {
    std::vector<plat::DirEntry> out;
    EXPECT_EQ(plat::FindFiles(c.pattern, c.mask, &out), c.code) << c.pattern;
    EXPECT_EQ(Names(out), c.names) << c.pattern;
  }

  std::vector<plat::DirEntry> out;
  ASSERT_EQ(plat::FindFiles("*", 0x3F, &out), 0);
  EXPECT_EQ(out.size(), 9u);
  for (const auto& e : out) {
    uint8_t expect = 0;
    if (e.name == "ro.dbf") expect = plat::kAttrReadOnly;
    if (e.name == ".hidden.dbf") expect = kAttrHidden;
    if (e.name == "Sub.dbf") expect = kAttrDirectory;
    if (e.name == "dangle.dbf") expect = kAttrSystem;
    EXPECT_EQ(e.attr, expect) << e.name;
    if (e.name == "customer.dbf" || e.name == "link.dbf") {
      EXPECT_EQ(e.size, 5u) << e.name;
    }
  }
}

TEST_F(PlatformFiles, FifoIsSystemAndOpensWithoutWaiting) {
  if (std::system("mkfifo pipe.dbf 2>/dev/null") != 0) GTEST_SKIP() << "no mkfifo";
  std::vector<plat::DirEntry> out;
  EXPECT_EQ(plat::FindFiles("*.dbf", 0, &out), 2);
  ASSERT_EQ(plat::FindFiles("*.dbf", plat::kAttrSystem, &out), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].attr, plat::kAttrSystem);
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "PIPE.DBF", plat::OpenMode::Read), 0);  // no writer: no hang
  // The read waits for a writer; one that comes and goes without a byte
  // leaves the FIFO at its end.
  std::thread writer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(open("pipe.dbf", O_WRONLY));
  });
  EXPECT_EQ(ReadAt(&f, 0, 10), "");
  writer.join();
  plat::FileClose(&f);
}

// A FIFO is read to its end however its writer sends the bytes: a few at a
// time, and only after the reader has been waiting for it. The header read
// and the first record can be read again, as a table is opened; what lies
// before the block is gone (25).
TEST_F(PlatformFiles, FifoIsReadToItsEndHoweverTheBytesArrive) {
  if (std::system("mkfifo pipe.dbf 2>/dev/null") != 0) GTEST_SKIP() << "no mkfifo";
  const std::string bytes = Pattern(600 * 1024);  // more than two blocks
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "pipe.dbf", plat::OpenMode::Read), 0);
  std::thread writer([&bytes] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int fd = open("pipe.dbf", O_WRONLY);
    for (size_t at = 0; at < 4000; at += 7) {  // seven bytes at a time at first
      if (write(fd, bytes.data() + at, std::min<size_t>(7, 4000 - at)) < 0) break;
      if (at % 700 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (size_t at = 4000; at < bytes.size();) {
      ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += size_t(n);
    }
    close(fd);
  });
  EXPECT_EQ(ReadAt(&f, 0, 4129), bytes.substr(0, 4129));
  EXPECT_EQ(ReadAt(&f, 100, 300), bytes.substr(100, 300));  // read again
  EXPECT_EQ(ReadAt(&f, 300 * 1024, 10), bytes.substr(300 * 1024, 10));  // read on to it
  EXPECT_EQ(ReadAt(&f, 590 * 1024, 20 * 1024), bytes.substr(590 * 1024));  // to the end
  EXPECT_EQ(ReadAt(&f, bytes.size(), 10), "");
  char c;
  size_t got = 0;
  ASSERT_EQ(plat::FileSeek(&f, 100), 0);
  EXPECT_EQ(plat::FileRead(&f, &c, 1, &got), 25);  // long gone
  writer.join();
  plat::FileClose(&f);
}

TEST_F(PlatformFiles, TextFileRoundTripIsExact) {
  const std::string binary("bytes \0\x1A\xFF\xB3 end", 15);
  const std::string longLine(300, 'L');
  plat::TextFile t;
  plat::TextAssign(&t, "OUT.TXT");
  ASSERT_EQ(plat::TextRewrite(&t), 0);
  EXPECT_EQ(plat::TextWriteLn(&t, "first"), 0);
  EXPECT_EQ(plat::TextWriteLn(&t), 0);
  EXPECT_EQ(plat::TextWrite(&t, binary), 0);
  EXPECT_EQ(plat::TextWriteLn(&t), 0);
  EXPECT_EQ(plat::TextWriteLn(&t, longLine), 0);
  EXPECT_EQ(plat::TextWrite(&t, "no ending"), 0);
  EXPECT_EQ(fs::file_size("OUT.TXT"), 0u);  // all still in the buffer
  EXPECT_EQ(plat::TextClose(&t), 0);
  EXPECT_EQ(ReadRaw("OUT.TXT"), "first\r\n\r\n" + binary + "\r\n" + longLine + "\r\nno ending");

  ASSERT_EQ(plat::TextReset(&t), 0);  // the name as written, found again
  std::vector<std::string> lines;
  std::string line;
  while (!plat::TextEof(&t)) {
    ASSERT_EQ(plat::TextReadLn(&t, &line, 255), 0);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "", binary, longLine.substr(0, 255), "no ending"}));
  EXPECT_EQ(plat::TextReadLn(&t, &line, 255), 0);  // at the end: an empty line
  EXPECT_EQ(line, "");
  EXPECT_EQ(plat::TextClose(&t), 0);
}

TEST_F(PlatformFiles, TextReadLnLineEndings) {
  const size_t block = plat::files_detail::kReadBlock;
  struct Case {
    std::string content;
    size_t maxLen;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\nc\rd\r\r\ne", 80, {"a", "b", "c", "d", "", "e"}},
      {"\n\n", 80, {"", ""}},
      {"abcdef\r\nxy\n", 3, {"abc", "xy"}},
      {"abc\n", 0, {""}},
      // CR LF split over two blocks counts as one ending.
      {std::string(block - 1, 'x') + "\r\nnext", 10, {"xxxxxxxxxx", "next"}},
      // A line longer than a block is cut and the rest skipped.
      {std::string(block + 5000, 'y') + "\nend\r", 255, {std::string(255, 'y'), "end"}},
  };
  for (const Case& c : cases) {
    WriteRaw("in.txt", c.content);
    plat::TextFile t;
    plat::TextAssign(&t, "in.txt");
    ASSERT_EQ(plat::TextReset(&t), 0);
    std::vector<std::string> lines;
    std::string line;
    while (!plat::TextEof(&t) && lines.size() < 10) {
      ASSERT_EQ(plat::TextReadLn(&t, &line, c.maxLen), 0);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.content.substr(0, 20);
    plat::TextClose(&t);
  }
}

TEST_F(PlatformFiles, TextFileMisuseCodes) {
  plat::TextFile t;
  std::string line;
  EXPECT_EQ(plat::TextRewrite(&t), 102);  // no name assigned
  EXPECT_EQ(plat::TextWrite(&t, "x"), 103);
  EXPECT_EQ(plat::TextReadLn(&t, &line, 10), 103);
  EXPECT_EQ(plat::TextClose(&t), 103);
  plat::TextAssign(&t, "missing.txt");
  EXPECT_EQ(plat::TextReset(&t), 2);
  plat::TextAssign(&t, "nodir/x.txt");
  EXPECT_EQ(plat::TextRewrite(&t), 3);
  EXPECT_EQ(plat::TextWrite(&t, "x"), 103);

  plat::TextAssign(&t, "w.txt");
  ASSERT_EQ(plat::TextRewrite(&t), 0);
  EXPECT_EQ(plat::TextReadLn(&t, &line, 10), 104);
  EXPECT_TRUE(plat::TextEof(&t));
  ASSERT_EQ(plat::TextClose(&t), 0);
  ASSERT_EQ(plat::TextReset(&t), 0);
  EXPECT_EQ(plat::TextWriteLn(&t, "x"), 105);
  EXPECT_TRUE(plat::TextEof(&t));  // empty file
  EXPECT_EQ(plat::TextClose(&t), 0);
}

TEST_F(PlatformFiles, FullDeviceGivesWriteError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  plat::File f;
  ASSERT_EQ(plat::FileOpen(&f, "/dev/full", plat::OpenMode::Write), 0);
  EXPECT_EQ(plat::FileWrite(&f, "abc", 3), 101);
  plat::FileClose(&f);

  plat::TextFile t;
  plat::TextAssign(&t, "/dev/full");
  ASSERT_EQ(plat::TextRewrite(&t), 0);
  EXPECT_EQ(plat::TextWriteLn(&t, "buffered"), 0);
  EXPECT_EQ(plat::TextClose(&t), 101);  // the flush at close fails

  // A failure while writing is sticky.
  ASSERT_EQ(plat::TextRewrite(&t), 0);
  const std::string chunk(1000, 'c');
  int rc = 0;
  // More than the write buffer holds, so a flush fails on the way.
  for (size_t n = 0; n <= plat::files_detail::kTextBlock && rc == 0; n += chunk.size()) rc = plat::TextWrite(&t, chunk);
  EXPECT_EQ(rc, 101);
  EXPECT_EQ(plat::TextWriteLn(&t, "more"), 101);
  EXPECT_EQ(plat::TextClose(&t), 101);
}

TEST_F(PlatformFiles, InjectedWriteFault) {
  plat::File f;
  ASSERT_EQ(plat::FileCreate(&f, "fault.bin", true), 0);
  plat::InjectWriteFault(5);
  EXPECT_EQ(plat::FileWrite(&f, "abc", 3), 0);
  EXPECT_EQ(plat::FileWrite(&f, "defg", 4), 101);  // two bytes pass, then the fault
  EXPECT_EQ(plat::FileWrite(&f, "h", 1), 101);
  plat::InjectWriteFault(0, 29);
  EXPECT_EQ(plat::FileWrite(&f, "i", 1), 29);
  plat::InjectWriteFault(SIZE_MAX);
  EXPECT_EQ(plat::FileWrite(&f, "j", 1), 0);
  plat::FileClose(&f);
  EXPECT_EQ(ReadRaw("fault.bin"), "abcdej");

  // Through a text file: the data stops where the fault struck.
  plat::TextFile t;
  plat::TextAssign(&t, "fault.txt");
  ASSERT_EQ(plat::TextRewrite(&t), 0);
  plat::InjectWriteFault(100);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(plat::TextWriteLn(&t, "12345678"), 0);
  EXPECT_EQ(plat::TextClose(&t), 101);
  EXPECT_EQ(ReadRaw("fault.txt").size(), 100u);
}

}  // namespace
