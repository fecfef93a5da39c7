// The file list of the pick list: directory search with the attribute
// rules, an array of the names (as on disk and as shown) sorted in byte
// order of the names on disk, release.
#include "dialogs/file_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_helpers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "runtime/country_text.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "screen/activity.h"

namespace {

// A heap block for the list; error 217 unless the largest free block is
// larger than what is needed.
void* ListMemory(size_t bytes) {
  void* mem = plat::MaxAvail() > bytes ? plat::GetMem(bytes) : nullptr;
  if (mem == nullptr) RaiseError(err::kInsufficientMemory, Text("[PickFile]"));
  return mem;
}

size_t BlockSize(const FileEntry& e) { return size_t(e.length) + e.shownLength; }

// Byte by byte; a prefix sorts before the longer name.
bool Less(const FileEntry& a, const FileEntry& b) {
  size_t n = std::min(a.length, b.length);
  int c = n > 0 ? std::memcmp(a.name, b.name, n) : 0;
  return c < 0 || (c == 0 && a.length < b.length);
}

Text NameOf(const FileEntry& e) { return Text(std::string_view(e.name, e.length)); }

}  // namespace

// The array doubles when full, so a folder of n entries costs O(n) copies.
void FileList::MakeRoom() {
  if (count_ < capacity_) return;
  int32_t grown = capacity_ == 0 ? 64 : capacity_ * 2;
  auto* bigger = static_cast<FileEntry*>(ListMemory(sizeof(FileEntry) * size_t(grown)));
  if (count_ > 0) std::memcpy(bigger, entries_, sizeof(FileEntry) * size_t(count_));
  if (entries_) plat::FreeMem(entries_, sizeof(FileEntry) * size_t(capacity_));
  entries_ = bigger;
  capacity_ = grown;
}

void FileList::Append(const std::string& name) {
  MakeRoom();
  std::string_view stored(name.data(), std::min(name.size(), size_t(Text::kMax)));
  std::string shown = plat::NameForScreen(stored);
  FileEntry e{nullptr, uint8_t(stored.size()), uint8_t(shown.size())};
  e.name = static_cast<char*>(ListMemory(BlockSize(e)));
  std::memcpy(e.name, stored.data(), stored.size());
  std::memcpy(e.name + e.length, shown.data(), shown.size());
  entries_[count_++] = e;
}

void FileList::FreeFileList() {
  for (int32_t i = 0; i < count_; ++i) plat::FreeMem(entries_[i].name, BlockSize(entries_[i]));
  if (entries_) plat::FreeMem(entries_, sizeof(FileEntry) * size_t(capacity_));
  entries_ = nullptr;
  capacity_ = 0;
  count_ = 0;
}

Text FileList::FileName(int32_t item) const {
  if (item < 1 || item > count_) return Text();
  return NameOf(entries_[item - 1]);
}

Text FileList::FileShownName(int32_t item) const {
  if (item < 1 || item > count_) return Text();
  const FileEntry& e = entries_[item - 1];
  return Text(std::string_view(e.name + e.length, e.shownLength));
}

void FileList::ScanFiles(const Text& directory, const Text& mask, uint8_t attrMask, bool normalFiles) {
  FreeFileList();
  std::vector<plat::DirEntry> found;
  plat::FindFiles((directory + mask).str(), attrMask, &found);
  for (const plat::DirEntry& entry : found) {
    uint8_t a = entry.attr & 0x1F;  // the archive bit does not count
    bool take = (attrMask == 0 && a == 0) || (attrMask != 0 && (a & attrMask) != 0) ||
                (normalFiles && a == 0);
    if (take) Append(entry.name);
    ActivityTick();
  }
}

int32_t FileList::SortFileList(const Text& seedName) {
  if (count_ > 1) std::sort(entries_, entries_ + count_, Less);
  if (seedName.empty()) return 1;
  // The seed was upper-cased with the rest of the argument, while names keep
  // their case on disk: an exact match first, else one without regard to case.
  for (int32_t i = 0; i < count_; ++i)
    if (NameOf(entries_[i]) == seedName) return i + 1;
  for (int32_t i = 0; i < count_; ++i)
    if (Upper(NameOf(entries_[i])) == seedName) return i + 1;
  return 1;
}
