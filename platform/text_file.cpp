// Buffered text streams over the binary file services: lines written with
// CR LF into a large buffer, lines read with any of CR LF, LF or CR.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/output_file_internal.h"

namespace plat {

using files_detail::kTextBlock;

namespace {

int Flush(TextFile* t) {
  if (t->error) return t->error;
  if (t->bufLen == 0) return 0;
  int rc = FileWrite(&t->file, t->buf, t->bufLen);
  t->bufLen = 0;
  if (rc != 0) t->error = rc;
  return rc;
}

void Release(TextFile* t) {
  files_detail::FreeBlock(t->buf);
  t->buf = nullptr;
  t->bufLen = 0;
  t->open = false;
  t->writing = false;
  t->eof = false;
  t->error = 0;
}

int CheckWritable(const TextFile* t) {
  if (!t->open) return 103;
  if (!t->writing) return 105;
  return t->error;
}

// True when `n` more bytes go into the write buffer of an open, writable,
// unfailed file and still leave it short of full: then a write is one copy.
bool FitsInBuffer(const TextFile* t, size_t n) {
  return t->open && t->writing && t->error == 0 && n < kTextBlock - t->bufLen;
}

}  // namespace

TextFile::~TextFile() { TextDiscard(this); }

TextFile::TextFile(TextFile&& other) noexcept
    : name(std::move(other.name)),
      file(std::move(other.file)),
      writing(std::exchange(other.writing, false)),
      open(std::exchange(other.open, false)),
      buf(std::exchange(other.buf, nullptr)),
      bufLen(std::exchange(other.bufLen, 0)),
      eof(std::exchange(other.eof, false)),
      error(std::exchange(other.error, 0)),
      pending(std::exchange(other.pending, nullptr)) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  TextFile taken(std::move(other));
  std::swap(name, taken.name);
  std::swap(file, taken.file);
  std::swap(writing, taken.writing);
  std::swap(open, taken.open);
  std::swap(buf, taken.buf);
  std::swap(bufLen, taken.bufLen);
  std::swap(eof, taken.eof);
  std::swap(error, taken.error);
  std::swap(pending, taken.pending);
  return *this;  // `taken` discards what this one held
}

void TextAssign(TextFile* t, const std::string& name) {
  if (t->open) TextClose(t);
  t->name = name;
}

namespace {

// The write buffer, then the file `create` makes: open for writing, or the
// error with nothing kept.
template <typename Create>
int StartWriting(TextFile* t, Create create) {
  t->buf = files_detail::NewBlock(kTextBlock);
  if (!t->buf) return 8;
  int rc = create();
  if (rc != 0) {
    Release(t);
    return rc;
  }
  t->open = true;
  t->writing = true;
  return 0;
}

}  // namespace

int TextRewrite(TextFile* t) {
  if (t->name.empty()) return 102;
  if (t->open) TextClose(t);
  return StartWriting(t, [t] { return FileCreate(&t->file, t->name, false); });
}

int TextRewriteNew(TextFile* t, const OutputPlan& plan) {
  if (t->open) TextClose(t);
  t->name = plan.name;
  return StartWriting(t, [t, &plan] { return files_detail::CreateUnnamed(plan, &t->file, &t->pending); });
}

int TextPublish(TextFile* t) {
  PendingOutput* p = t->pending;
  if (!p) return TextClose(t);
  int rc = Flush(t);
  if (rc == 0) rc = files_detail::GiveName(&t->file, p);
  if (rc == 0) t->name = p->finalPath;
  int closeRc = FileClose(&t->file);
  if (rc == 0) rc = closeRc;
  files_detail::Abandon(p);  // removes a hidden name that is still there
  t->pending = nullptr;
  Release(t);
  return rc;
}

int TextRewriteStdout(TextFile* t) {
  if (t->open) TextClose(t);
  t->name = "-";
  t->buf = files_detail::NewBlock(kTextBlock);
  if (!t->buf) return 8;
  // Written with write(), never at an offset: standard output may be a file
  // opened for appending, a pipe or a terminal.
  int fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    Release(t);
    return files_detail::DosError(errno, "");
  }
  t->file = File{};
  t->file.fd = fd;
  t->file.stream = true;
  t->open = true;
  t->writing = true;
  return 0;
}

int TextReset(TextFile* t) {
  if (t->name.empty()) return 102;
  if (t->open) TextClose(t);
  int rc = FileOpen(&t->file, t->name, OpenMode::Read);
  if (rc != 0) return rc;
  t->open = true;
  t->writing = false;
  t->eof = false;
  return 0;
}

int TextWrite(TextFile* t, std::string_view bytes) {
  if (FitsInBuffer(t, bytes.size())) {
    if (!bytes.empty()) std::memcpy(t->buf + t->bufLen, bytes.data(), bytes.size());
    t->bufLen += bytes.size();
    return 0;
  }
  if (int rc = CheckWritable(t)) return rc;
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    size_t room = kTextBlock - t->bufLen;
    size_t take = n < room ? n : room;
    std::memcpy(t->buf + t->bufLen, p, take);
    t->bufLen += take;
    p += take;
    n -= take;
    if (t->bufLen == kTextBlock)
      if (int rc = Flush(t)) return rc;
  }
  return 0;
}

int TextWriteLn(TextFile* t, std::string_view bytes) {
  if (FitsInBuffer(t, bytes.size() + 2)) {
    uint8_t* p = t->buf + t->bufLen;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = '\r';
    p[bytes.size() + 1] = '\n';
    t->bufLen += bytes.size() + 2;
    return 0;
  }
  if (int rc = TextWrite(t, bytes)) return rc;
  return TextWrite(t, "\r\n");
}

uint8_t* TextReserve(TextFile* t, size_t n) {
  return FitsInBuffer(t, n) ? t->buf + t->bufLen : nullptr;
}

void TextCommit(TextFile* t, size_t used) { t->bufLen += used; }

int TextReadLn(TextFile* t, std::string* line, size_t maxLen) {
  line->clear();
  if (!t->open) return 103;
  if (t->writing) return 104;
  File* f = &t->file;
  for (;;) {
    const uint8_t* p;
    size_t avail;
    if (int rc = files_detail::FileFill(f, &p, &avail)) return rc;
    if (avail == 0) {
      t->eof = true;
      return 0;  // the last line had no ending
    }
    size_t i = 0;
    while (i < avail && p[i] != '\r' && p[i] != '\n') ++i;
    if (line->size() < maxLen) {
      size_t keep = maxLen - line->size();
      line->append(reinterpret_cast<const char*>(p), i < keep ? i : keep);
    }
    f->pos += i;
    if (i == avail) continue;  // the line goes on in the next block
    uint8_t ending = p[i];
    f->pos += 1;
    if (ending == '\r') {
      // CR LF is one ending, even when the LF starts the next block.
      if (int rc = files_detail::FileFill(f, &p, &avail)) return rc;
      if (avail > 0 && p[0] == '\n') f->pos += 1;
    }
    return 0;
  }
}

bool TextEof(TextFile* t) {
  if (!t->open || t->writing) return true;
  const uint8_t* p;
  size_t avail;
  if (files_detail::FileFill(&t->file, &p, &avail) != 0) return true;
  t->eof = avail == 0;
  return t->eof;
}

int TextClose(TextFile* t) {
  if (!t->open) return 103;
  if (t->pending) {
    // An output never published is abandoned: its name keeps what it had.
    FileClose(&t->file);
    files_detail::Abandon(t->pending);
    t->pending = nullptr;
    Release(t);
    return 0;
  }
  int rc = t->writing ? Flush(t) : 0;
  int closeRc = FileClose(&t->file);
  Release(t);
  return rc ? rc : closeRc;
}

void TextDiscard(TextFile* t) {
  if (!t->open) return;
  t->bufLen = 0;
  TextClose(t);
}

}  // namespace plat
