// The memo file: its header, its blocks and the text of one memo on one line.
#include "table/memo_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/blank_scan.h"
#include "base/control_scan.h"
#include "table/table_names.h"

namespace {

constexpr uint64_t kHeaderSize = 512;     // every layout's header
constexpr uint32_t kDbase3BlockSize = 512;
constexpr uint32_t kDefaultBlockSize = 512;  // a dBASE IV header's 0
constexpr size_t kDbase4BlockSizeAt = 20;    // 16-bit little-endian
constexpr size_t kFoxProBlockSizeAt = 6;     // 16-bit big-endian
constexpr size_t kBlockHeaderSize = 8;       // a dBASE IV or FoxPro block's own header
constexpr uint8_t kDbase4Signature[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr uint32_t kFoxProPicture = 0, kFoxProText = 1, kFoxProObject = 2;
constexpr uint8_t kEndOfText = 0x1A;

// The window: a walk through memos stored one after another (the common
// case) costs one read per window; a jump elsewhere reads only about what
// the memo needs, so memos in any order cost no more than a small read each.
constexpr size_t kWindowSize = 64 * 1024;
constexpr size_t kSmallRead = 4 * 1024;
constexpr size_t kFirstTextCapacity = 4 * 1024;

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | uint32_t{p[1]}; }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// How the folder treats each byte.
enum ByteClass : uint8_t { kPlain, kCr, kLf, kEnd };
constexpr std::array<uint8_t, 256> ByteClasses() {
  std::array<uint8_t, 256> c{};
  c['\r'] = kCr;
  c['\n'] = kLf;
  c[kEndOfText] = kEnd;
  c[0] = kEnd;
  return c;
}
constexpr std::array<uint8_t, 256> kByteClass = ByteClasses();

bool IsTerminator(uint8_t c) { return kByteClass[c] == kEnd; }

// What a text with its line breaks kept ends without: blanks and line breaks.
bool IsTrailingSpace(uint8_t c) { return c == ' ' || kByteClass[c] == kCr || kByteClass[c] == kLf; }

MemoText Fault(MemoFault fault) { return MemoText{fault, {}, false}; }

// Where the text of a memo whose bytes from its start are p[0..n) ends, when
// it can be given where it lies: at its terminator, or at n when `whole`
// (its stored bytes end there), with no line break to fold on the way (with
// kKept, none is folded). False: it is folded the long way.
bool EndInPlace(const uint8_t* p, size_t n, bool whole, MemoLines lines, size_t* end) {
  for (size_t i = 0;; ++i) {
    i += FirstControl(p + i, n - i);
    if (i == n) {
      *end = n;
      return whole;
    }
    const uint8_t c = kByteClass[p[i]];
    if (c == kEnd) {
      *end = i;
      return true;
    }
    if (c != kPlain && lines == MemoLines::kOneLine) return false;
  }
}

// The length of a memo's text p[0..n) without what it ends without.
size_t TrimmedText(const uint8_t* p, size_t n, MemoLines lines) {
  size_t end = TrimmedLength(p, n);
  if (lines == MemoLines::kKept)
    while (end > 0 && IsTrailingSpace(p[end - 1])) --end;
  return end;
}

}  // namespace

bool MemoLayoutOfVersion(uint8_t version, MemoLayout* layout) {
  switch (version) {
    case 0x83: *layout = MemoLayout::kDbase3; return true;
    case 0x8B:
    case 0x8E:
    case 0xCB: *layout = MemoLayout::kDbase4; return true;
    case 0xF5:
    case 0x30:
    case 0x31:
    case 0x32: *layout = MemoLayout::kFoxPro; return true;
    default: return false;
  }
}

const char* MemoLayoutName(MemoLayout layout) {
  switch (layout) {
    case MemoLayout::kDbase3: return "dBASE III";
    case MemoLayout::kDbase4: return "dBASE IV";
    case MemoLayout::kFoxPro: return "FoxPro";
  }
  return "";
}

const char* MemoFaultText(MemoFault fault) {
  switch (fault) {
    case MemoFault::kNone: return "";
    case MemoFault::kMissingFile: return "missing memo file";
    case MemoFault::kUnreadableFile: return "memo file cannot be read";
    case MemoFault::kDamagedHeader: return "damaged memo file header";
    case MemoFault::kBeyondEnd: return "block beyond its end";
    case MemoFault::kDamagedBlock: return "damaged block";
    case MemoFault::kNotText: return "block holds no text";
    case MemoFault::kBadBlockNumber: return "block number is no number";
  }
  return "";
}

bool ParseMemoBlockText(const uint8_t* s, size_t n, uint64_t* block) {
  // Blanks, digits, blanks, in one pass: a number of up to 19 digits fits
  // in 64 bits, so only a longer one is checked digit by digit.
  constexpr size_t kDigitsThatFit = 19;
  *block = 0;
  size_t i = LeadingBlanks(s, n);
  const size_t first = i;
  uint64_t v = 0;
  for (; i < n && unsigned(s[i] - '0') < 10u; ++i) {
    if (i - first >= kDigitsThatFit && v > (UINT64_MAX - 9) / 10) return false;  // more blocks than any memo file has
    v = v * 10 + unsigned(s[i] - '0');
  }
  while (i < n && s[i] == ' ') ++i;
  if (i != n) return false;
  *block = v;
  return true;
}

uint32_t MemoBlockBinary(const uint8_t s[4]) { return Le32(s); }

size_t MemoLineFolder::Fold(const uint8_t* in, size_t n, uint8_t* out) {
  size_t o = 0;
  size_t i = 0;
  while (i < n) {
    // A run of plain bytes goes over in one copy: every byte the folder
    // treats otherwise is a control byte.
    size_t run = i + FirstControl(in + i, n - i);
    while (run < n && kByteClass[in[run]] == kPlain) {
      ++run;
      run += FirstControl(in + run, n - run);
    }
    if (run > i) {
      std::memcpy(out + o, in + i, run - i);
      o += run - i;
      i = run;
      afterCr = false;
      if (i == n) break;
    }
    switch (kByteClass[in[i++]]) {
      case kCr:
        out[o++] = lines == MemoLines::kKept ? '\r' : ' ';
        afterCr = true;
        break;
      case kLf:
        if (lines == MemoLines::kKept)
          out[o++] = '\n';
        else if (!afterCr)
          out[o++] = ' ';  // CR LF is one line break
        afterCr = false;
        break;
      default:
        ended = true;
        return o;
    }
  }
  return o;
}

MemoFile::~MemoFile() { Close(); }

MemoFile::MemoFile(MemoFile&& other) noexcept { *this = std::move(other); }

MemoFile& MemoFile::operator=(MemoFile&& other) noexcept {
  if (this == &other) return *this;
  Close();
  file_ = std::exchange(other.file_, plat::File{});
  path_ = std::move(other.path_);
  layout_ = other.layout_;
  openFault_ = std::exchange(other.openFault_, MemoFault::kMissingFile);
  openCode_ = other.openCode_;
  openReason_ = std::move(other.openReason_);
  blockSize_ = other.blockSize_;
  size_ = other.size_;
  window_ = std::move(other.window_);
  windowStart_ = other.windowStart_;
  windowLen_ = std::exchange(other.windowLen_, 0);
  text_ = std::move(other.text_);
  textCapacity_ = std::exchange(other.textCapacity_, 0);
  return *this;
}

void MemoFile::Close() {
  if (file_.fd >= 0) plat::FileClose(&file_);
}

std::string MemoFile::Name() const {
  const size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

MemoFile MemoFile::Beside(const std::string& tablePath, MemoLayout layout) {
  // The extension in the case of the table's name where it ends in a small
  // letter; the file is found in any case either way.
  const bool small = !tablePath.empty() && tablePath.back() >= 'a' && tablePath.back() <= 'z';
  const char* ext = layout == MemoLayout::kFoxPro ? (small ? ".fpt" : ".FPT") : (small ? ".dbt" : ".DBT");
  return Open(SiblingPath(tablePath, ext), layout);
}

MemoFile MemoFile::Open(const std::string& path, MemoLayout layout) {
  MemoFile m;
  m.layout_ = layout;
  m.path_ = plat::ResolveCase(path);
  const int rc = plat::FileOpen(&m.file_, path, plat::OpenMode::Read);
  if (rc != 0) {
    m.openCode_ = rc;
    m.openReason_ = plat::LastFailureReason();
    m.openFault_ = rc == 2 || rc == 3 ? MemoFault::kMissingFile : MemoFault::kUnreadableFile;
    return m;
  }
  // A FIFO or device would be consumed or wait: only a file is read.
  if (m.file_.stream) {
    m.Close();
    m.openCode_ = 5;
    m.openReason_ = "is not a regular file";
    m.openFault_ = MemoFault::kUnreadableFile;
    return m;
  }
  m.window_ = std::make_unique_for_overwrite<uint8_t[]>(kWindowSize);
  m.ReadHeader();
  return m;
}

void MemoFile::ReadHeader() {
  openFault_ = MemoFault::kNone;
  if (plat::FileSize(&file_, &size_) != 0) {
    openFault_ = MemoFault::kUnreadableFile;
    openReason_ = plat::LastFailureReason();
    return;
  }
  if (layout_ == MemoLayout::kDbase3) {
    blockSize_ = kDbase3BlockSize;
    return;
  }
  uint8_t head[kDbase4BlockSizeAt + 2] = {};
  const size_t need = layout_ == MemoLayout::kDbase4 ? kDbase4BlockSizeAt + 2 : kFoxProBlockSizeAt + 2;
  size_t got = 0;
  const int rc = plat::FileReadAt(&file_, head, need, 0, &got);
  if (rc != 0) {
    openFault_ = MemoFault::kUnreadableFile;
    openCode_ = rc;
    openReason_ = plat::LastFailureReason();
    return;
  }
  if (got < need) {
    openFault_ = MemoFault::kDamagedHeader;
    return;
  }
  if (layout_ == MemoLayout::kDbase4) {
    blockSize_ = Le16(head + kDbase4BlockSizeAt);
    if (blockSize_ == 0) blockSize_ = kDefaultBlockSize;
  } else {
    blockSize_ = Be16(head + kFoxProBlockSizeAt);
    if (blockSize_ == 0) openFault_ = MemoFault::kDamagedHeader;
  }
}

bool MemoFile::View(uint64_t at, size_t need, size_t hint, const uint8_t** p, size_t* avail, MemoFault* fault) {
  *p = nullptr;
  *avail = 0;
  if (at >= size_) return true;
  const uint64_t left = size_ - at;
  if (need > left) need = static_cast<size_t>(left);
  const bool inWindow = windowLen_ > 0 && at >= windowStart_ && at - windowStart_ < windowLen_;
  if (!inWindow || windowLen_ - (at - windowStart_) < need) {
    // Just past the window (or a little beyond): the walk goes on, read a
    // whole window; elsewhere only what the memo is expected to need.
    const bool onward = windowLen_ > 0 && at >= windowStart_ && at - windowStart_ < windowLen_ + kWindowSize;
    size_t want = onward ? kWindowSize : std::clamp(std::max(hint, need), kSmallRead, kWindowSize);
    if (want > left) want = static_cast<size_t>(left);
    size_t got = 0;
    windowLen_ = 0;
    if (plat::FileReadAt(&file_, window_.get(), want, at, &got) != 0) {
      *fault = MemoFault::kUnreadableFile;
      return false;
    }
    windowStart_ = at;
    windowLen_ = got;
    if (got == 0) return true;  // the file has become shorter
  }
  const size_t off = static_cast<size_t>(at - windowStart_);
  *p = window_.get() + off;
  *avail = windowLen_ - off;
  return true;
}

void MemoFile::GrowText(size_t n) {
  if (n <= textCapacity_) return;
  size_t capacity = std::max({n, textCapacity_ * 2, kFirstTextCapacity});
  capacity = std::min(capacity, std::max(n, kMemoTextMax));
  auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
  if (textCapacity_ > 0) std::memcpy(grown.get(), text_.get(), textCapacity_);
  text_ = std::move(grown);
  textCapacity_ = capacity;
}

MemoText MemoFile::FoldFrom(uint64_t at, uint64_t length, MemoLines lines) {
  MemoLineFolder folder;
  folder.lines = lines;
  size_t out = 0;
  const uint64_t stored = std::min(length, size_ - at);
  uint64_t left = std::min<uint64_t>(stored, kMemoTextMax);
  MemoFault fault = MemoFault::kNone;
  if (left > 0) {
    // Most memos lie whole in the window with no line break to fold:
    // their text is given where it lies.
    const uint8_t* p;
    size_t avail;
    if (windowLen_ > 0 && at >= windowStart_ && at - windowStart_ < windowLen_) {
      // The window holds it already (View's first case, without its call).
      p = window_.get() + (at - windowStart_);
      avail = windowLen_ - size_t(at - windowStart_);
    } else if (!View(at, 1, static_cast<size_t>(std::min<uint64_t>(left, kWindowSize)), &p, &avail, &fault)) {
      return Fault(fault);
    }
    size_t end = 0;
    if (avail > 0 &&
        EndInPlace(p, static_cast<size_t>(std::min<uint64_t>(avail, left)), avail >= stored, lines, &end)) {
      MemoText t;
      t.text = std::string_view(reinterpret_cast<const char*>(p), TrimmedText(p, end, lines));
      return t;
    }
  }
  while (left > 0 && !folder.ended) {
    const uint8_t* p;
    size_t avail;
    if (!View(at, 1, static_cast<size_t>(std::min<uint64_t>(left, kWindowSize)), &p, &avail, &fault))
      return Fault(fault);
    if (avail == 0) {
      // The file ended before the length its block header gives.
      if (length != UINT64_MAX) return Fault(MemoFault::kDamagedBlock);
      break;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(avail, left));
    GrowText(out + n);
    out += folder.Fold(p, n, text_.get() + out);
    at += n;
    left -= n;
  }
  MemoText t;
  // Cut where the stored memo goes on past the limit, unless it ends right there.
  if (!folder.ended && stored > kMemoTextMax) {
    const uint8_t* p;
    size_t avail;
    t.cut = !View(at, 1, 1, &p, &avail, &fault) || avail == 0 || !IsTerminator(p[0]);
  }
  t.text = std::string_view(reinterpret_cast<const char*>(text_.get()), TrimmedText(text_.get(), out, lines));
  return t;
}

MemoText MemoFile::WithHeader(uint64_t at, MemoLines lines) {
  // A FoxPro block inside the header is no memo's.
  if (layout_ == MemoLayout::kFoxPro && at < kHeaderSize) return Fault(MemoFault::kDamagedBlock);
  const uint8_t* p;
  size_t avail;
  MemoFault fault = MemoFault::kNone;
  if (!View(at, kBlockHeaderSize, kSmallRead, &p, &avail, &fault)) return Fault(fault);
  if (avail < kBlockHeaderSize) return Fault(MemoFault::kDamagedBlock);
  uint64_t length;
  bool text = true;
  if (layout_ == MemoLayout::kDbase4) {
    if (std::memcmp(p, kDbase4Signature, sizeof kDbase4Signature) != 0) return Fault(MemoFault::kDamagedBlock);
    length = Le32(p + 4);
    if (length < kBlockHeaderSize) return Fault(MemoFault::kDamagedBlock);
    length -= kBlockHeaderSize;
  } else {
    const uint32_t type = Be32(p);
    if (type != kFoxProPicture && type != kFoxProText && type != kFoxProObject)
      return Fault(MemoFault::kDamagedBlock);
    text = type == kFoxProText;
    length = Be32(p + 4);
  }
  // The length is bounded by what the file holds after the block's header.
  if (length > size_ - at - kBlockHeaderSize) return Fault(MemoFault::kDamagedBlock);
  if (!text) return Fault(MemoFault::kNotText);
  return FoldFrom(at + kBlockHeaderSize, length, lines);
}

MemoText MemoFile::Read(uint64_t block, MemoLines lines) {
  if (block == 0) return {};
  if (openFault_ != MemoFault::kNone) return Fault(openFault_);
  // A block number whose offset would overflow lies beyond the end too (a
  // checked multiplication: a division for every memo costs more than its
  // folding).
  uint64_t at = 0;
  if (__builtin_mul_overflow(block, uint64_t{blockSize_}, &at) || at >= size_) return Fault(MemoFault::kBeyondEnd);
  if (layout_ == MemoLayout::kDbase3) return FoldFrom(at, UINT64_MAX, lines);
  return WithHeader(at, lines);
}

MemoText MemoFile::ReadField(const uint8_t* stored, size_t length, bool binary, MemoLines lines) {
  constexpr size_t kBinaryLength = 4;
  uint64_t block = 0;
  if (binary ? length != kBinaryLength : !ParseMemoBlockText(stored, length, &block))
    return Fault(MemoFault::kBadBlockNumber);
  return Read(binary ? MemoBlockBinary(stored) : block, lines);
}
