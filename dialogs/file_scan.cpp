// The file list of the pick list: directory search with the attribute
// rules, a bubble sort of the names, release.
#include "dialogs/file_list.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "entry/text_helpers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "runtime/errors.h"
#include "table/activity.h"

FileEntry* FileListHead = nullptr;
int16_t FileCount = 0;
bool NormalFiles = false;
Text SeedName;
int16_t SeedIndex = 1;

namespace {

FileEntry* tail = nullptr;

void Append(const Text& name) {
  void* mem = plat::MaxAvail() > sizeof(FileEntry) ? plat::GetMem(sizeof(FileEntry)) : nullptr;
  if (mem == nullptr) {
    RaiseError(217, Text("[PickFile]"));
    return;
  }
  FileEntry* e = new (mem) FileEntry;
  e->name = name;
  e->prev = tail;
  if (tail) tail->next = e; else FileListHead = e;
  tail = e;
  ++FileCount;
}

// Byte by byte; a prefix sorts before the longer name.
bool Greater(const Text& a, const Text& b) {
  int n = a.size() < b.size() ? a.size() : b.size();
  int c = n > 0 ? std::memcmp(a.ch, b.ch, size_t(n)) : 0;
  return c > 0 || (c == 0 && a.size() > b.size());
}

}  // namespace

void FreeFileList() {
  FileEntry* e = FileListHead;
  while (e) {
    FileEntry* next = e->next;
    e->~FileEntry();
    plat::FreeMem(e, sizeof(FileEntry));
    e = next;
  }
  FileListHead = nullptr;
  tail = nullptr;
  FileCount = 0;
}

FileEntry* FileAt(int item) {
  if (item < 1) return nullptr;
  FileEntry* e = FileListHead;
  for (int i = 1; e && i < item; ++i) e = e->next;
  return e;
}

void ScanFiles(const Text& directory, const Text& mask, uint8_t attrMask) {
  FreeFileList();
  std::vector<plat::DirEntry> entries;
  plat::FindFiles((directory + mask).str(), attrMask, &entries);
  for (const plat::DirEntry& entry : entries) {
    uint8_t a = entry.attr & 0x1F;  // the archive bit does not count
    bool take = (attrMask == 0 && a == 0) || (attrMask != 0 && (a & attrMask) != 0) ||
                (NormalFiles && a == 0);
    if (take && FileCount < INT16_MAX) Append(Text(entry.name));
    ActivityTick();
  }
}

void SortFileList() {
  for (int pass = FileCount - 1; pass >= 1; --pass) {
    FileEntry* e = FileListHead;
    for (int i = 0; i < pass && e && e->next; ++i, e = e->next)
      if (Greater(e->name, e->next->name)) std::swap(e->name, e->next->name);
  }
  SeedIndex = 1;
  if (SeedName.empty()) return;
  // The seed was upper-cased with the rest of the argument, while names keep
  // their case on disk: an exact match first, else one without regard to case.
  int i = 1;
  for (FileEntry* e = FileListHead; e; e = e->next, ++i)
    if (e->name == SeedName) { SeedIndex = int16_t(i); return; }
  i = 1;
  for (FileEntry* e = FileListHead; e; e = e->next, ++i)
    if (Upper(e->name) == SeedName) { SeedIndex = int16_t(i); return; }
}
