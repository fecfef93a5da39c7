#pragma once
// DOS-style file services over POSIX. Every call returns the DOS/run-time
// result code (0 success; 2 file not found, 3 path not found, 5 access
// denied, 100 read failure, 101 write failure, ...).
//
// Names: "/" separates directories and "\" is taken as one too; a leading
// "X:" drive is dropped. Every name is looked up without regard to case (an
// exact match first), so an upper-cased path still opens the file as stored.
// New files get the name as given.
//
// System errors map to DOS and run-time codes:
//   ENOENT                         2 when the directory exists but not the
//                                  entry, 3 when a directory on the path is
//                                  missing
//   ENOTDIR, ENAMETOOLONG, ELOOP   3
//   EMFILE, ENFILE                 4
//   EACCES, EPERM, EROFS, EISDIR,
//   EEXIST, ENOTEMPTY, EBUSY,
//   ETXTBSY                        5 (also: opening or erasing a directory,
//                                  erasing a file without any write bit)
//   EBADF                          6 for a File that is not open; 5 for a
//                                  read or write the open mode does not allow
//   ENOMEM                         8
//   EXDEV                          17
//   a stream read again before
//   what it still holds (ESPIPE)   25
//   ENOSPC, EDQUOT, EFBIG, and any
//   failed or short write          101
//   a failed read (EIO, ...)       100
//   anything else                  31
// LastFailureReason() then gives the system's own words for the failure.
//
// Reads and writes of a pipe, FIFO or terminal never wait without end: while
// one waits, keys and signals are looked at about four times a second, so
// Ctrl+Break and a signal from outside end the run as they do anywhere else.
// A FIFO is read until its writer closes it, however the bytes arrive; one
// that nobody has opened for writing yet is waited for in the same way.
// ChDir, MkDir and RmDir give 3 for any missing name; removing the current
// directory gives 16. Text files add 102 (no name
// assigned), 103 (not open), 104 (not open for input), 105 (not open for
// output).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Attribute bits of a directory entry.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// Full-path expansion: separators made "/", a drive dropped, a relative path
// prefixed with the current directory, "." and ".." resolved, a to z
// upper-cased (only those letters).
std::string FullPath(const std::string& name);
// The name as it stands on disk: each component matched exactly or, failing
// that, without regard to ASCII case (the first such entry in byte order, so
// the choice never depends on directory order). From the first component
// that matches nothing on, the name stays as given. Relative stays relative.
std::string ResolveCase(const std::string& name);

// What the last failing file operation failed for, in the system's words
// ("Permission denied", "No space left on device") or, for an output refused
// before anything was written, why ("is a FIFO, not a regular file").
std::string LastFailureReason();

// ---- Binary files ---------------------------------------------------------------
// Reads are buffered in blocks; a seek that lands inside the buffered block
// keeps the block, so walking a file record by record, forwards or
// backwards, costs about one read() per block. Reads of a block or more go
// straight to the file. Offsets are 64-bit. A File owns its descriptor and
// its buffer: it closes itself when it goes (and when another File is moved
// into it, or it is opened again), and it cannot be copied.
// A stream (pipe, FIFO, terminal) is read in order: a seek ahead reads on to
// it, a seek back is served while the block still holds the bytes (the
// header and the first record, read again after the header) and fails with
// 25 once they are gone.
struct File {
  int fd = -1;
  uint64_t pos = 0;         // logical position
  uint8_t* buf = nullptr;   // read buffer (owned)
  uint64_t bufStart = 0;    // file offset of buf[0]
  size_t bufLen = 0;        // valid bytes in buf
  bool stream = false;      // pipe, terminal or device: read()/write(), no offsets
  uint64_t streamEnd = 0;   // a stream: the bytes read from it so far

  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};
enum class OpenMode { Read, Write, ReadWrite };
int FileOpen(File* f, const std::string& name, OpenMode mode);
// Creates a new file; with exclusive, fails (code 5) when the name exists
// (in any case) and never truncates. Without it an existing file (matched
// without regard to case) is truncated; a new file gets the name as given.
int FileCreate(File* f, const std::string& name, bool exclusive);
// Any offset is accepted; reading beyond the end gives 0 bytes.
int FileSeek(File* f, uint64_t offset);
// Reads up to n bytes at the current position; *got receives the count
// (fewer than n only at the end of the file, a stream's too).
int FileRead(File* f, void* dst, size_t n, size_t* got);
// FileRead without the copy where it can: when the read block holds the n
// bytes whole, *bytes points at them there, valid until the next read, seek
// outside the block, write or close of f; otherwise they are read into
// `spare` (room for n) and *bytes points at it. For a walk record by
// record, which would copy every record out of the block.
int FileReadInPlace(File* f, size_t n, uint8_t* spare, const uint8_t** bytes, size_t* got);
// FileSeek to `offset` and FileReadInPlace of n bytes (n > 0) where the read
// block holds them all: *bytes points at them there and true is returned.
// Anywhere else nothing is done and false is returned. The step of a walk
// through a file.
bool ReadInBlock(File* f, uint64_t offset, size_t n, const uint8_t** bytes);
// Reads up to n bytes at `offset` straight from the file, for a reader that
// keeps its own buffer: neither the position nor the read block is used or
// changed. *got receives the count (fewer than n only at the end of the
// file). A pipe, terminal or device has no offsets: 5.
int FileReadAt(File* f, void* dst, size_t n, uint64_t offset, size_t* got);
// Writes all n bytes at the current position or fails (101 on a short write).
int FileWrite(File* f, const void* src, size_t n);
int FileClose(File* f);
int FileSize(File* f, uint64_t* size);
// The file's identity (device and inode), so two names or links can be told
// to be one file. False when it cannot be had.
struct FileId {
  uint64_t dev = 0, ino = 0;
  bool operator==(const FileId&) const = default;
};
bool FileIdentity(const File* f, FileId* id);

// ---- Names and directories ---------------------------------------------------------
// A directory or a read-only file (no write bit) is refused with 5, as on DOS.
int FileErase(const std::string& name);
// Renames without ever replacing an existing file, atomically (code 5 when
// `to` exists in any case; a file may take another case of its own name).
// `to` gets its directory resolved and its final name as given.
int FileRename(const std::string& from, const std::string& to);
int GetCurDir(std::string* dir);   // absolute, as the file system has it
int ChDir(const std::string& dir);
int MkDir(const std::string& dir);
int RmDir(const std::string& dir);

struct DirEntry {
  std::string name;  // as stored on disk
  uint8_t attr = 0;  // directory 10h, hidden 02h (leading "."), read-only 01h
                     // (no write bit at all), system 04h (neither file nor dir)
  uint64_t size = 0;
};
// A name as the screen shows it, in code page 437: each UTF-8 character as
// its glyph's byte (é as 82h), "?" for a character without one and for each
// byte that is not part of a well-formed UTF-8 sequence. One byte per
// character, so never longer than the name.
std::string NameForScreen(std::string_view name);

// Directory search for a pattern ("DIR/MASK"; no directory part means the
// current directory). "*" matches any run of characters, dots included, "?"
// exactly one, letters without regard to case; a name without a dot also
// matches a mask ending in "." or ".*" ("*.*" finds every name). "." and
// ".." are never returned. As on DOS, an entry is found when its hidden,
// system and directory bits are all in attrMask; read-only and archive never
// hide an entry (archive is never set). Returns 0 and the entries in
// directory order, 2 when nothing matches in an existing directory (find-
// first's 18 is reported as 2), 3 when the directory is missing.
int FindFiles(const std::string& pattern, uint8_t attrMask, std::vector<DirEntry>* out);

// ---- Text files --------------------------------------------------------------------
// A buffered text stream as the run time offers it. Every operation returns
// the I/O result at once (0 ok). Writes collect in a 128 KiB buffer and go out
// in one write() when it fills and at TextClose; a failed flush is kept and
// returned by every later write and by TextClose. Bytes pass unchanged
// (NUL and 1Ah included). A TextFile that goes while open is discarded
// (TextDiscard): what it still buffers is dropped and an output it has not
// published is abandoned, on every way out. It cannot be copied.
struct PendingOutput;
struct TextFile {
  std::string name;
  File file;
  bool writing = false;
  bool open = false;
  uint8_t* buf = nullptr;  // write buffer (owned)
  size_t bufLen = 0;
  bool eof = false;
  int error = 0;           // first failed flush; sticky until closed
  PendingOutput* pending = nullptr;  // a new output not published yet (owned)

  TextFile() = default;
  ~TextFile();
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
};
void TextAssign(TextFile* t, const std::string& name);
int TextRewrite(TextFile* t);               // create or truncate, open for writing
int TextReset(TextFile* t);                 // open for reading from the start
int TextWrite(TextFile* t, std::string_view bytes);
int TextWriteLn(TextFile* t, std::string_view bytes = {});  // bytes then CR LF
// For a writer that puts its bytes into the write buffer itself: room for
// up to n bytes that leaves the buffer short of full, or nullptr when there
// is less room (or the file is not open for writing, or has failed; TextWrite
// then). TextCommit hands over how many of them were written (at most n).
uint8_t* TextReserve(TextFile* t, size_t n);
void TextCommit(TextFile* t, size_t used);
// Reads one line (CR LF, LF or CR ending; CR LF is one ending); keeps at
// most maxLen bytes of it and skips the rest. At the end: an empty line, 0.
int TextReadLn(TextFile* t, std::string* line, size_t maxLen);
// True when no byte is left to read (and for a file not open for reading).
bool TextEof(TextFile* t);
int TextClose(TextFile* t);
// Closes without writing what is still buffered (a run ending part-way);
// an output not yet published is abandoned.
void TextDiscard(TextFile* t);
// Standard output as a text file for writing (a pipe, a file or a terminal).
int TextRewriteStdout(TextFile* t);

// ---- Outputs that take their name only when complete -------------------------------
// A new output is written as a file without a name in the folder it will live
// in (or, where the file system has no such files, under a hidden name that
// every way out removes) and takes its name only when TextPublish finds it
// whole: flushed, synced to disk when it replaces a file, closed. Until then
// the name holds what it held before. Nothing is ever written through a
// dangling link, into a FIFO, device, socket or directory, or into the input.

// What stands at a name now: the entry as the file services find it (without
// regard to case), links not followed, and what a link stands for.
enum class NameKind { Missing, File, Directory, Fifo, Device, Socket, DanglingLink };
struct NameState {
  NameKind kind = NameKind::Missing;  // of the entry, or of a link's final target
  bool link = false;                  // the entry is a symbolic link
  std::string path;                   // the entry as found (case resolved)
  std::string target;                 // the file written in its place: path, or a link's final target
  FileId entry, file;                 // identities of the entry itself and of what it stands for
  uint32_t mode = 0;                  // permission bits of the file (File only)
  uint32_t uid = 0, gid = 0;
};
NameState LookAtName(const std::string& name);
// The same for the name exactly as spelled (its folders still found without
// regard to case): another case of it is another entry, not this one.
NameState LookAtExactName(const std::string& name);

struct OutputPlan {
  std::string name;
  NameState found;           // what stood at the name when the user was asked
  bool replace = false;      // the user chose to replace what stood there
  const File* input = nullptr;  // the file being read, which the output must never be
  std::string inputRefusal = "is the file being read";  // why, in the caller's words
  // The name as spelled only (LookAtExactName): a file that stands at another
  // case of it is someone else's and never the output.
  bool exactName = false;
};
// Refuses with 5 (LastFailureReason says why) a name that stands for a
// directory, FIFO, device, socket, a dangling link, the input, or a file that
// is not what stood there when the user was asked (a file that appeared, or
// a different one, when replacing); otherwise creates the unnamed file.
// Replacing keeps the old file's permission bits (and owner, where allowed);
// a link stays a link and its target gets the new contents.
int TextRewriteNew(TextFile* t, const OutputPlan& plan);
// The refusal TextRewriteNew would give for the plan now (5, and the reason
// in LastFailureReason), or 0; creates nothing. For telling the user before
// the work rather than after it.
int CheckOutputPlan(const OutputPlan& plan);
// Flushes and closes the new file and gives it its name after the same
// checks once more; a name taken meanwhile is refused. Afterwards t->name is
// the file written, ready for TextReset. TextClose instead abandons it.
int TextPublish(TextFile* t);
// Test hook: new outputs use hidden temporary names, as on a file system
// without unnamed files.
void UseNamedTemporaries(bool on);

// ---- Fault injection (tests) --------------------------------------------------------
// After `bytes` more bytes have been written through FileWrite, every write
// fails with `code` (101 by default). SIZE_MAX switches it off.
void InjectWriteFault(uint64_t bytes, int code = 101);

// ---- Shared by the file services (not for callers) ------------------------------
namespace files_detail {
// The read block: 256 KiB, a quarter as many reads as 64 KiB for a walk.
constexpr size_t kReadBlock = 256 * 1024;  // File read buffer
// The write buffer of a text file: 128 KiB. Each write costs the file
// system about as much as a few thousand records' lines, so fewer, larger
// writes gain; but from 256 KiB on a long output slows down, the kernel's
// copy out of the buffer taking twice as long. Measured, the plain
// conversion against the floor of reading and writing, 1,000,000 /
// 10,000,000 records: 64 KiB 1.53 / 1.69, 128 KiB 1.49 / 1.61, 256 KiB
// 1.44 / 2.30 (a read block of 128 KiB instead of 256 KiB gained nothing,
// 1 MiB neither).
constexpr size_t kTextBlock = 128 * 1024;
// Buffers for blocks, aligned to a page: the kernel copies into a buffer
// that is not aligned to a cache line several times slower (measured: a
// 190 MB table read in 64 KiB blocks, 0.02 s aligned, 0.08 s at 16 bytes off).
uint8_t* NewBlock(size_t n);  // nullptr when memory runs out
void FreeBlock(uint8_t* block);
// "\" made "/", a leading drive "X:" dropped.
std::string NormalizeName(const std::string& name);
// The directory part resolved without regard to case, the final name as given.
std::string ResolveParent(const std::string& name);
// The directory part of a normalised name ("." when it has none).
std::string DirPart(const std::string& name);
// DOS code for errno `err` from an operation on `path`; LastFailureReason
// then gives the system's words for `err`.
int DosError(int err, const std::string& path);
// Keeps the system's words for `err` as the last failure's reason.
void NoteFailure(int err);
// An output refused before anything was written: the reason, and code 5.
int NoteRefusal(const char* why);
// Rename that fails with EEXIST when `to` exists (-1 and errno on failure).
int RenameNoReplace(const char* from, const char* to);
// Makes the read buffer hold the byte at f->pos; *p and *avail give the
// buffered bytes from there (avail 0 at end of file). Used by TextReadLn.
int FileFill(File* f, const uint8_t** p, size_t* avail);
}  // namespace files_detail

}  // namespace plat
