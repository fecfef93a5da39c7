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

int32_t FileCount = 0;
bool NormalFiles = false;
Text SeedName;
int32_t SeedIndex = 1;

namespace {

FileEntry* entries = nullptr;  // FileCount used of capacity
int32_t capacity = 0;

// A heap block for the list; error 217 unless the largest free block is
// larger than what is needed.
void* ListMemory(size_t bytes) {
  void* mem = plat::MaxAvail() > bytes ? plat::GetMem(bytes) : nullptr;
  if (mem == nullptr) RaiseError(err::kInsufficientMemory, Text("[PickFile]"));
  return mem;
}

// The array doubles when full, so a folder of n entries costs O(n) copies.
void MakeRoom() {
  if (FileCount < capacity) return;
  int32_t grown = capacity == 0 ? 64 : capacity * 2;
  auto* bigger = static_cast<FileEntry*>(ListMemory(sizeof(FileEntry) * size_t(grown)));
  if (FileCount > 0) std::memcpy(bigger, entries, sizeof(FileEntry) * size_t(FileCount));
  if (entries) plat::FreeMem(entries, sizeof(FileEntry) * size_t(capacity));
  entries = bigger;
  capacity = grown;
}

size_t BlockSize(const FileEntry& e) { return size_t(e.length) + e.shownLength; }

void Append(const std::string& name) {
  MakeRoom();
  std::string_view stored(name.data(), std::min(name.size(), size_t(Text::kMax)));
  std::string shown = plat::NameForScreen(stored);
  FileEntry e{nullptr, uint8_t(stored.size()), uint8_t(shown.size())};
  e.name = static_cast<char*>(ListMemory(BlockSize(e)));
  std::memcpy(e.name, stored.data(), stored.size());
  std::memcpy(e.name + e.length, shown.data(), shown.size());
  entries[FileCount++] = e;
}

// Byte by byte; a prefix sorts before the longer name.
bool Less(const FileEntry& a, const FileEntry& b) {
  size_t n = std::min(a.length, b.length);
  int c = n > 0 ? std::memcmp(a.name, b.name, n) : 0;
  return c < 0 || (c == 0 && a.length < b.length);
}

Text NameOf(const FileEntry& e) { return Text(std::string_view(e.name, e.length)); }

}  // namespace

void FreeFileList() {
  for (int32_t i = 0; i < FileCount; ++i) plat::FreeMem(entries[i].name, BlockSize(entries[i]));
  if (entries) plat::FreeMem(entries, sizeof(FileEntry) * size_t(capacity));
  entries = nullptr;
  capacity = 0;
  FileCount = 0;
}

Text FileName(int32_t item) {
  if (item < 1 || item > FileCount) return Text();
  return NameOf(entries[item - 1]);
}

Text FileShownName(int32_t item) {
  if (item < 1 || item > FileCount) return Text();
  const FileEntry& e = entries[item - 1];
  return Text(std::string_view(e.name + e.length, e.shownLength));
}

void ScanFiles(const Text& directory, const Text& mask, uint8_t attrMask) {
  FreeFileList();
  std::vector<plat::DirEntry> found;
  plat::FindFiles((directory + mask).str(), attrMask, &found);
  for (const plat::DirEntry& entry : found) {
    uint8_t a = entry.attr & 0x1F;  // the archive bit does not count
    bool take = (attrMask == 0 && a == 0) || (attrMask != 0 && (a & attrMask) != 0) ||
                (NormalFiles && a == 0);
    if (take) Append(entry.name);
    ActivityTick();
  }
}

void SortFileList() {
  if (FileCount > 1) std::sort(entries, entries + FileCount, Less);
  SeedIndex = 1;
  if (SeedName.empty()) return;
  // The seed was upper-cased with the rest of the argument, while names keep
  // their case on disk: an exact match first, else one without regard to case.
  for (int32_t i = 0; i < FileCount; ++i)
    if (NameOf(entries[i]) == SeedName) { SeedIndex = i + 1; return; }
  for (int32_t i = 0; i < FileCount; ++i)
    if (Upper(NameOf(entries[i])) == SeedName) { SeedIndex = i + 1; return; }
}
