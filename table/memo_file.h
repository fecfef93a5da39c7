#pragma once
// The memo file beside a table, opened for reading, and the text of one memo
// put on one line of merge data, or with its line breaks for CSV.
//
// The three layouts, each with a 512-byte header at the start of the file:
//   dBASE III .DBT  512-byte blocks; a memo runs from the start of its block
//                   over as many blocks as it needs and ends at a 1Ah byte
//                   (its writers put two) or at the end of the file.
//   dBASE IV .DBT   the block size is the 16-bit little-endian number at
//                   offset 20 (0 stands for 512); a memo's block starts with
//                   FF FF 08 00 and a 32-bit little-endian length that counts
//                   those 8 bytes too, then the text.
//   FoxPro .FPT     the next free block (32-bit big-endian) at offset 0 and
//                   the block size (16-bit big-endian) at offset 6; a memo's
//                   block starts with its type (32-bit big-endian: 0 picture,
//                   1 text, 2 object) and the length of its data (32-bit
//                   big-endian, the 8 bytes not counted), then the data.
// A memo's block number times the block size is its offset in the file.
//
// Nothing here halts: a memo that cannot be read gives a fault the caller
// reports and an empty text. No read goes beyond the file, and the memory
// used is bounded (a window of the file and the longest text given so far,
// at most kMemoTextMax bytes), so a hostile memo file costs neither.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

enum class MemoLayout : uint8_t { kDbase3, kDbase4, kFoxPro };

// The memo layout of a table's version byte, for a table with memo fields:
// 83h dBASE III; 8Bh, 8Eh and CBh (bits 3 and 7) dBASE IV; F5h and the
// Visual FoxPro bytes 30h, 31h, 32h .FPT. False for any other byte.
bool MemoLayoutOfVersion(uint8_t version, MemoLayout* layout);
// "dBASE III", "dBASE IV", "FoxPro" (for reports such as --check's).
const char* MemoLayoutName(MemoLayout layout);

// Why a memo gave no text.
enum class MemoFault : uint8_t {
  kNone,
  kMissingFile,     // no memo file beside the table
  kUnreadableFile,  // the memo file is there but cannot be read (no permission,
                    // not a regular file, a failing read)
  kDamagedHeader,   // the memo file is too short for its header, or its block size is 0
  kBeyondEnd,       // the memo's block lies beyond the end of the memo file
  kDamagedBlock,    // the block's header does not hold, or its length runs past the file
  kNotText,         // the block holds a picture or an object, not text
  kBadBlockNumber,  // the record's block number is no number
};
constexpr size_t kMemoFaultCount = static_cast<size_t>(MemoFault::kBadBlockNumber) + 1;
// A few words for a fault ("missing memo file", "block beyond its end", ...).
const char* MemoFaultText(MemoFault fault);

// More than this many bytes of one memo are not read: the text given is cut
// there (MemoText::cut).
constexpr size_t kMemoTextMax = size_t{1} << 20;

// How a memo's line breaks (CR LF, CR or LF) are given: each one blank, on
// one line of merge data; or as stored, which a CSV value holds inside its
// quotes.
enum class MemoLines : uint8_t { kOneLine, kKept };

// The text of one memo, its line breaks as MemoLines says, trailing blanks
// (and kept line breaks) cut, ended by the first 1Ah or NUL byte. The bytes
// are as stored (not recoded). `text` stays valid until the next Read or
// until the MemoFile goes.
struct MemoText {
  MemoFault fault = MemoFault::kNone;  // kNone: text is the memo's (maybe empty)
  std::string_view text;
  bool cut = false;  // the memo is longer than kMemoTextMax
};

// ---- Block numbers as a record stores them --------------------------------------
// dBASE III and IV and FoxPro 2: ten ASCII digits, padded with blanks. A
// blank field is block 0 (no memo). False for anything else (letters, a
// blank between digits, a sign).
bool ParseMemoBlockText(const uint8_t* s, size_t n, uint64_t* block);
// Visual FoxPro: a 32-bit little-endian integer (a field of length 4).
uint32_t MemoBlockBinary(const uint8_t s[4]);

// ---- Putting memo text on one line -----------------------------------------------
// The text is folded as it is read, piece by piece: a CR at the end of one
// piece and an LF at the start of the next are one line break.
struct MemoLineFolder {
  MemoLines lines = MemoLines::kOneLine;  // kKept: line breaks are copied as they are
  bool afterCr = false;  // the last byte folded was a CR
  bool ended = false;    // a 1Ah or NUL byte was met: nothing more belongs to the text
  // Folds in[0..n) into out (room for n bytes); returns the bytes written.
  // Stops at a 1Ah or NUL byte (sets ended).
  size_t Fold(const uint8_t* in, size_t n, uint8_t* out);
};

// ---- The memo file --------------------------------------------------------------------
class MemoFile {
 public:
  MemoFile() = default;  // no file: every Read gives kMissingFile
  ~MemoFile();
  MemoFile(MemoFile&& other) noexcept;
  MemoFile& operator=(MemoFile&& other) noexcept;
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  // The memo file beside the table at tablePath (the table's name with the
  // extension .DBT, or .FPT for kFoxPro, found in any case), opened for
  // reading. When it cannot be opened, the MemoFile says why (OpenFault)
  // and every Read gives that fault.
  static MemoFile Beside(const std::string& tablePath, MemoLayout layout);
  // The file at path, read in the given layout.
  static MemoFile Open(const std::string& path, MemoLayout layout);

  // The text of the memo at `block`; block 0 is no memo (an empty text).
  MemoText Read(uint64_t block, MemoLines lines = MemoLines::kOneLine);
  // The memo a record's memo field names: stored[0..length) holds its block
  // number, four little-endian bytes when `binary` (Visual FoxPro tables),
  // else digits. A field that holds no block number gives kBadBlockNumber.
  MemoText ReadField(const uint8_t* stored, size_t length, bool binary, MemoLines lines = MemoLines::kOneLine);

  bool IsOpen() const { return file_.fd >= 0; }
  // kNone when the file is open and its header holds (kMissingFile,
  // kUnreadableFile or kDamagedHeader otherwise).
  MemoFault OpenFault() const { return openFault_; }
  // The I/O result of a failed open (2 file not found, 5 access denied, ...)
  // and the system's words for it; 0 and empty otherwise.
  int OpenCode() const { return openCode_; }
  const std::string& OpenReason() const { return openReason_; }
  // The memo file's path: as found on disk, or as looked for when missing.
  const std::string& Path() const { return path_; }
  // Its name without the folder, as notes and reports name it.
  std::string Name() const;
  MemoLayout Layout() const { return layout_; }
  uint32_t BlockSize() const { return blockSize_; }
  uint64_t Size() const { return size_; }

 private:
  void Close();
  void ReadHeader();
  // Makes the window hold at least `need` bytes from `at` (fewer only at
  // the end of the file); *p and *avail then give the bytes from `at` to the
  // window's end. `hint` is how many bytes the caller expects to read from
  // there. False (with the fault) when the file cannot be read.
  bool View(uint64_t at, size_t need, size_t hint, const uint8_t** p, size_t* avail, MemoFault* fault);
  // Folds up to `length` bytes from `at` into the text (at most
  // kMemoTextMax), stopping at a 1Ah or NUL byte or at the end of the file.
  MemoText FoldFrom(uint64_t at, uint64_t length, MemoLines lines);
  MemoText WithHeader(uint64_t at, MemoLines lines);
  void GrowText(size_t n);

  plat::File file_;
  std::string path_;
  MemoLayout layout_ = MemoLayout::kDbase3;
  MemoFault openFault_ = MemoFault::kMissingFile;
  int openCode_ = 0;
  std::string openReason_;
  uint32_t blockSize_ = 0;
  uint64_t size_ = 0;
  // A window of the file, read with positioned reads and reused for every memo.
  std::unique_ptr<uint8_t[]> window_;
  uint64_t windowStart_ = 0;
  size_t windowLen_ = 0;
  // The folded text of the last memo read; grows to the longest one.
  std::unique_ptr<uint8_t[]> text_;
  size_t textCapacity_ = 0;
};
