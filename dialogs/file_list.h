#pragma once
// The pick list's file list: the matching directory entries of one PickFile
// call, scanned into an array, sorted by name and released again.
#include <cstdint>
#include <string>
#include "base/text.h"

// One entry: its name as stored on disk followed by the name as the screen
// shows it (platform NameForScreen), in one heap block of its own.
struct FileEntry {
  char* name = nullptr;
  uint8_t length = 0;
  uint8_t shownLength = 0;
};

// The entries of one scan; the object owns their blocks and gives them back
// when it ends.
class FileList {
 public:
  FileList() = default;
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;
  ~FileList() { FreeFileList(); }

  // Searches directory + mask and keeps the entries the attribute rules take
  // (plain files too when `normalFiles`: the "NORMAL" option), however many;
  // error 217 "[PickFile]" when an entry (or the array that holds the
  // entries) does not fit in the heap.
  void ScanFiles(const Text& directory, const Text& mask, uint8_t attrMask, bool normalFiles);
  // Sorts the names in byte order (a prefix before the longer name) and
  // returns the item the list opens on: the one named `seedName`, else 1.
  int32_t SortFileList(const Text& seedName);
  void FreeFileList();
  int32_t FileCount() const { return count_; }
  Text FileName(int32_t item) const;       // 1-based, as on disk; empty outside the list
  Text FileShownName(int32_t item) const;  // the same name in code page 437

 private:
  void MakeRoom();
  void Append(const std::string& name);

  FileEntry* entries_ = nullptr;  // count_ used of capacity_
  int32_t capacity_ = 0;
  int32_t count_ = 0;
};
