// Binary file services, erase, rename and directories, DOS-style over POSIX.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/backend_internal.h"
#include "platform/files.h"
#include "platform/pc.h"

namespace plat {

using files_detail::DirPart;
using files_detail::DosError;
using files_detail::kReadBlock;
using files_detail::RenameNoReplace;
using files_detail::ResolveParent;

namespace {

// Bytes FileWrite may still pass before the injected fault; UINT64_MAX is off.
uint64_t faultBudget = UINT64_MAX;
int faultCode = 101;

std::string g_reason;  // LastFailureReason

// How long a read or write of a pipe, FIFO or terminal waits before keys
// and signals are looked at again.
constexpr int kStreamWaitMs = 250;
// A pipe takes this much at once without blocking once it says it has room.
constexpr size_t kStreamChunk = PIPE_BUF;

// Waits until the stream is ready (or hung up or failed: the read or write
// tells). A FIFO nobody has opened for writing yet is not ready, so a
// reader waits here for its writer. While it waits, keys and signals are
// looked at about four times a second, and whatever must end the run ends
// it from here. A stream that is ready at once costs one poll: the screen is
// shown only before a real wait.
void WaitForStream(int fd, short events) {
  pollfd ready{fd, events, 0};
  if (poll(&ready, 1, 0) > 0) return;
  PresentNow();
  for (;;) {
    pollfd p{fd, events, 0};
    if (poll(&p, 1, kStreamWaitMs) > 0) return;
    PollInterrupts();
  }
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A File whose descriptor has just been closed: its block freed, every
// field back to the start.
void ResetFile(File* f) {
  f->fd = -1;
  files_detail::FreeBlock(f->buf);
  f->buf = nullptr;
  *f = File{};
}

// Puts an opened descriptor into *f; a directory is refused with 5.
int AdoptFd(File* f, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return DosError(err, "");
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return 5;
  }
  *f = File{};
  f->fd = fd;
  f->stream = !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode);
  return 0;
}

// After a read or write that failed with `err`: true when it is to be tried
// again (a signal came, whose flag is looked at now; a stream was not ready,
// which the caller waits for). Otherwise the failure is noted and *rc is its
// code: 5 for a handle not open that way, else `failed` (100 a read, 101 a
// write).
bool TryAgain(int err, int failed, int* rc) {
  if (err == EINTR) {
    PollInterrupts();
    return true;
  }
  if (err == EAGAIN || err == EWOULDBLOCK) return true;
  files_detail::NoteFailure(err);
  *rc = err == EBADF ? 5 : failed;
  return false;
}

// Reads up to n bytes of a file at `offset`, retrying after signals and
// short reads; stops at end of file.
int ReadAt(File* f, uint8_t* dst, size_t n, uint64_t offset, size_t* got) {
  *got = 0;
  while (*got < n) {
    if (offset + *got > static_cast<uint64_t>(INT64_MAX) - n) break;  // past any file
    ssize_t r = pread(f->fd, dst + *got, n - *got, static_cast<off_t>(offset + *got));
    if (r < 0) {
      int rc = 0;
      if (TryAgain(errno, 100, &rc)) continue;
      return rc;
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return 0;
}

// One read of a stream once it has something to give: *got is 0 only at its
// end (a FIFO's writer gone, a pipe closed).
int ReadStream(File* f, uint8_t* dst, size_t n, size_t* got) {
  *got = 0;
  for (;;) {
    WaitForStream(f->fd, POLLIN);
    ssize_t r = read(f->fd, dst, n);
    if (r >= 0) {
      *got = static_cast<size_t>(r);
      return 0;
    }
    int rc = 0;
    if (!TryAgain(errno, 100, &rc)) return rc;
  }
}

// A stream's read block holds the bytes last read from it, up to
// f->streamEnd, the count of bytes taken from the stream so far. It is
// refilled by reading on, as often as the stream gives less than is wanted,
// and keeps what it holds while there is room, so the header read and the
// first record can be read again. A position before the block is gone for
// good (25, as a seek that fails); one after it is reached by reading on.
int FillStreamBlock(File* f, size_t want) {
  if (f->pos < f->bufStart) {
    files_detail::NoteFailure(ESPIPE);
    return 25;
  }
  while (f->streamEnd < f->pos) {  // skipped over: read and dropped
    size_t got = 0;
    uint64_t gap = f->pos - f->streamEnd;
    if (int rc = ReadStream(f, f->buf, gap < kReadBlock ? size_t(gap) : kReadBlock, &got)) return rc;
    f->bufStart = f->streamEnd;
    f->bufLen = got;
    f->streamEnd += got;
    if (got == 0) return 0;  // the stream ends before f->pos
  }
  const size_t need = want < kReadBlock ? want : kReadBlock;
  size_t from = static_cast<size_t>(f->pos - f->bufStart);
  if (from + need > kReadBlock) {  // no room: keep only what lies from f->pos on
    std::memmove(f->buf, f->buf + from, f->bufLen - from);
    f->bufLen -= from;
    f->bufStart = f->pos;
  }
  while (f->streamEnd < f->pos + need) {
    size_t got = 0;
    if (int rc = ReadStream(f, f->buf + f->bufLen, kReadBlock - f->bufLen, &got)) return rc;
    if (got == 0) break;  // its end
    f->bufLen += got;
    f->streamEnd += got;
  }
  return 0;
}

// Refills the read block so it holds f->pos and, when it can, the `want`
// bytes from there. A read just before the current block (a backward walk)
// gets a block that ends with the bytes wanted, so walking backwards costs
// about one read per block, as walking forwards does.
int FillBlock(File* f, size_t want) {
  if (!f->buf) {
    f->buf = files_detail::NewBlock(kReadBlock);
    if (!f->buf) return 8;
    f->bufLen = 0;
    f->bufStart = f->stream ? f->streamEnd : 0;
  }
  if (f->stream) return FillStreamBlock(f, want);
  uint64_t start = f->pos;
  if (f->bufLen > 0 && f->pos < f->bufStart && f->bufStart - f->pos < kReadBlock &&
      want < kReadBlock) {
    uint64_t end = f->pos + want;
    start = end >= kReadBlock ? end - kReadBlock : 0;
  }
  size_t got = 0;
  f->bufLen = 0;
  int rc = ReadAt(f, f->buf, kReadBlock, start, &got);
  if (rc != 0) return rc;
  f->bufStart = start;
  f->bufLen = got;
  return 0;
}

bool InBlock(const File* f) {
  return f->buf && f->bufLen > 0 && f->pos >= f->bufStart && f->pos - f->bufStart < f->bufLen;
}

// The n bytes at f->pos lie whole in the read block.
bool WholeInBlock(const File* f, size_t n) { return InBlock(f) && n <= f->bufLen - (f->pos - f->bufStart); }

// Writes all of n bytes at `offset`, going on after short writes; a stream
// is written in pieces it takes without blocking, so its waits can be ended.
int WriteAll(File* f, const uint8_t* src, size_t n, uint64_t offset) {
  size_t done = 0;
  while (done < n) {
    ssize_t w;
    if (f->stream) {
      WaitForStream(f->fd, POLLOUT);
      w = write(f->fd, src + done, n - done < kStreamChunk ? n - done : kStreamChunk);
    } else {
      w = pwrite(f->fd, src + done, n - done, static_cast<off_t>(offset + done));
    }
    if (w < 0) {
      int rc = 0;
      if (TryAgain(errno, 101, &rc)) continue;
      return rc;
    }
    if (w == 0) {
      files_detail::NoteFailure(ENOSPC);
      return 101;
    }
    done += static_cast<size_t>(w);
  }
  return 0;
}

// For the directory services a missing name is a missing path, as on DOS.
int DirError(int err, const std::string& path) { return err == ENOENT ? 3 : DosError(err, path); }

// 16 when `path` is the current directory, else 0.
int CheckNotCurrentDir(const std::string& path) {
  struct stat target, cwd;
  if (stat(path.c_str(), &target) != 0 || stat(".", &cwd) != 0) return 0;
  return (target.st_dev == cwd.st_dev && target.st_ino == cwd.st_ino) ? 16 : 0;
}

}  // namespace

namespace files_detail {

// renameat2 where the kernel and file system have it; else a link and
// unlink for files, which is just as atomic about the target.
int RenameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1u /* RENAME_NOREPLACE */) == 0) return 0;
  if (errno != ENOSYS && errno != EINVAL) return -1;
#endif
  if (link(from, to) == 0) {
    if (unlink(from) == 0) return 0;
    int err = errno;
    unlink(to);
    errno = err;
    return -1;
  }
  if (errno != EPERM) return -1;
  // A directory cannot be hard-linked: test, then rename.
  struct stat st;
  if (lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from, to);
}

void NoteFailure(int err) { g_reason = std::strerror(err); }

int NoteRefusal(const char* why) {
  g_reason = why;
  return 5;
}

uint8_t* NewBlock(size_t n) {
  return static_cast<uint8_t*>(::operator new[](n, std::align_val_t{4096}, std::nothrow));
}

void FreeBlock(uint8_t* block) {
  if (block) ::operator delete[](block, std::align_val_t{4096});
}

int DosError(int err, const std::string& path) {
  NoteFailure(err);
  switch (err) {
    case ENOENT:
      return IsDirectory(DirPart(path)) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EXDEV:
      return 17;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return 31;
  }
}

int FileFill(File* f, const uint8_t** p, size_t* avail) {
  *p = nullptr;
  *avail = 0;
  if (!f || f->fd < 0) return 6;
  if (!InBlock(f)) {
    int rc = FillBlock(f, 1);
    if (rc != 0) return rc;
    if (!InBlock(f)) return 0;  // end of file
  }
  size_t off = static_cast<size_t>(f->pos - f->bufStart);
  *p = f->buf + off;
  *avail = f->bufLen - off;
  return 0;
}

}  // namespace files_detail

File::~File() {
  if (fd >= 0) close(fd);
  files_detail::FreeBlock(buf);
}

File::File(File&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      pos(std::exchange(other.pos, 0)),
      buf(std::exchange(other.buf, nullptr)),
      bufStart(std::exchange(other.bufStart, 0)),
      bufLen(std::exchange(other.bufLen, 0)),
      stream(std::exchange(other.stream, false)),
      streamEnd(std::exchange(other.streamEnd, 0)) {}

File& File::operator=(File&& other) noexcept {
  File taken(std::move(other));
  std::swap(fd, taken.fd);
  std::swap(pos, taken.pos);
  std::swap(buf, taken.buf);
  std::swap(bufStart, taken.bufStart);
  std::swap(bufLen, taken.bufLen);
  std::swap(stream, taken.stream);
  std::swap(streamEnd, taken.streamEnd);
  return *this;  // `taken` closes what this File held
}

int FileOpen(File* f, const std::string& name, OpenMode mode) {
  std::string path = ResolveCase(name);
  int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  // O_NONBLOCK keeps a FIFO from hanging the open. A stream keeps it, so a
  // read that would wait is a wait the run can leave (a FIFO whose writer
  // stalls); a file or block device drops it.
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DosError(errno, path);
  int rc = AdoptFd(f, fd);
  if (rc == 0 && !f->stream) {
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  return rc;
}

int FileCreate(File* f, const std::string& name, bool exclusive) {
  // Resolving the whole name finds an existing file in any case: exclusive
  // then refuses it, otherwise it is the one truncated. A name that matches
  // nothing keeps its final part as given.
  std::string path = ResolveCase(name);
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return DosError(errno, path);
  return AdoptFd(f, fd);
}

int FileSeek(File* f, uint64_t offset) {
  if (!f || f->fd < 0) return 6;
  f->pos = offset;  // the block is kept; FileRead decides whether it still serves
  return 0;
}

int FileRead(File* f, void* dst, size_t n, size_t* got) {
  size_t dummy;
  if (!got) got = &dummy;
  // The common case, a record inside the buffered block: one copy.
  if (f && f->fd >= 0 && n > 0 && WholeInBlock(f, n)) {
    std::memcpy(dst, f->buf + (f->pos - f->bufStart), n);
    f->pos += n;
    *got = n;
    return 0;
  }
  *got = 0;
  if (!f || f->fd < 0) return 6;
  uint8_t* out = static_cast<uint8_t*>(dst);
  while (*got < n) {
    size_t want = n - *got;
    if (InBlock(f)) {
      size_t off = static_cast<size_t>(f->pos - f->bufStart);
      size_t take = f->bufLen - off < want ? f->bufLen - off : want;
      std::memcpy(out + *got, f->buf + off, take);
      *got += take;
      f->pos += take;
      continue;
    }
    if (want >= kReadBlock && !f->stream) {
      // Large reads of a file bypass the block.
      size_t direct = 0;
      int rc = ReadAt(f, out + *got, want, f->pos, &direct);
      *got += direct;
      f->pos += direct;
      if (rc != 0) return rc;
      break;
    }
    int rc = FillBlock(f, want);
    if (rc != 0) return rc;
    if (!InBlock(f)) break;  // end of file
  }
  return 0;
}

int FileReadInPlace(File* f, size_t n, uint8_t* spare, const uint8_t** bytes, size_t* got) {
  // The common case first, a record inside the block: a closed file or one
  // not read yet has an empty block.
  if (f && n > 0 && n <= f->bufLen && f->pos >= f->bufStart && f->pos - f->bufStart <= f->bufLen - n) {
    *bytes = f->buf + (f->pos - f->bufStart);
    f->pos += n;
    *got = n;
    return 0;
  }
  *bytes = spare;
  // A position past the block is filled first, as FileRead would, so the
  // bytes of every block but those across its end are used where they lie.
  if (f && f->fd >= 0 && n > 0 && n < kReadBlock && !InBlock(f)) {
    if (int rc = FillBlock(f, n)) {
      *got = 0;
      return rc;
    }
  }
  if (f && f->fd >= 0 && n > 0 && WholeInBlock(f, n)) {
    *bytes = f->buf + (f->pos - f->bufStart);
    f->pos += n;
    *got = n;
    return 0;
  }
  return FileRead(f, spare, n, got);
}

bool ReadInBlock(File* f, uint64_t offset, size_t n, const uint8_t** bytes) {
  if (f->fd < 0 || n == 0 || n > f->bufLen || offset < f->bufStart || offset - f->bufStart > f->bufLen - n)
    return false;
  *bytes = f->buf + (offset - f->bufStart);
  f->pos = offset + n;
  return true;
}

int FileReadAt(File* f, void* dst, size_t n, uint64_t offset, size_t* got) {
  size_t dummy;
  if (!got) got = &dummy;
  *got = 0;
  if (!f || f->fd < 0) return 6;
  if (f->stream) return 5;
  return ReadAt(f, static_cast<uint8_t*>(dst), n, offset, got);
}

int FileWrite(File* f, const void* src, size_t n) {
  if (!f || f->fd < 0) return 6;
  if (!f->stream) f->bufLen = 0;  // the read block may no longer match the file
  const uint8_t* in = static_cast<const uint8_t*>(src);
  size_t allowed = n;
  if (faultBudget != UINT64_MAX && faultBudget < n) allowed = static_cast<size_t>(faultBudget);
  int rc = WriteAll(f, in, allowed, f->pos);
  if (faultBudget != UINT64_MAX) faultBudget -= allowed;
  if (rc != 0) return rc;
  f->pos += allowed;
  if (allowed == n) return 0;
  files_detail::NoteFailure(ENOSPC);  // what a full disk would say
  return faultCode;
}

int FileClose(File* f) {
  if (!f || f->fd < 0) return 6;
  int rc = close(f->fd) == 0 ? 0 : (errno == EBADF ? 6 : errno == EINTR ? 0 : 101);
  ResetFile(f);
  return rc;
}

int FileSize(File* f, uint64_t* size) {
  if (!f || f->fd < 0) return 6;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return DosError(errno, "");
  *size = f->stream ? 0 : static_cast<uint64_t>(st.st_size);
  return 0;
}

bool FileIdentity(const File* f, FileId* id) {
  struct stat st;
  if (!f || f->fd < 0 || fstat(f->fd, &st) != 0) return false;
  *id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

std::string LastFailureReason() { return g_reason; }

int FileErase(const std::string& name) {
  std::string path = ResolveCase(name);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return DosError(errno, path);
  if (S_ISDIR(st.st_mode)) return 5;
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return 5;  // read-only
  if (unlink(path.c_str()) != 0) return DosError(errno, path);
  return 0;
}

int FileRename(const std::string& from, const std::string& to) {
  std::string src = ResolveCase(from);
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) return DosError(errno, src);
  std::string dst = ResolveParent(to);
  // `to` existing in another case is the same name here; only the file
  // itself may be renamed to another case of its own name.
  std::string existing = ResolveCase(dst);
  struct stat other;
  if (lstat(existing.c_str(), &other) == 0 &&
      !(other.st_dev == st.st_dev && other.st_ino == st.st_ino && existing != dst))
    return 5;
  if (RenameNoReplace(src.c_str(), dst.c_str()) != 0) {
    int err = errno;
    return err == ENOENT ? DosError(err, dst) : DosError(err, src);
  }
  return 0;
}

int GetCurDir(std::string* dir) {
  std::string buf(256, '\0');
  for (;;) {
    if (getcwd(buf.data(), buf.size())) {
      buf.resize(std::strlen(buf.c_str()));
      *dir = buf;
      return 0;
    }
    if (errno != ERANGE) return DirError(errno, "");  // removed under us: 3
    buf.resize(buf.size() * 2);
  }
}

int ChDir(const std::string& dir) {
  std::string path = ResolveCase(dir);
  if (chdir(path.c_str()) != 0) return DirError(errno, path);
  return 0;
}

int MkDir(const std::string& dir) {
  std::string path = ResolveCase(dir);  // an existing one in any case gives 5
  if (mkdir(path.c_str(), 0777) != 0) return DirError(errno, path);
  return 0;
}

int RmDir(const std::string& dir) {
  std::string path = ResolveCase(dir);
  if (int rc = CheckNotCurrentDir(path)) return rc;
  if (rmdir(path.c_str()) != 0) return DirError(errno, path);
  return 0;
}

void InjectWriteFault(uint64_t bytes, int code) {
  faultBudget = bytes == SIZE_MAX ? UINT64_MAX : bytes;
  faultCode = code;
}

}  // namespace plat
