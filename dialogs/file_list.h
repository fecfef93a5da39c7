#pragma once
// The pick list's file list: the matching directory entries of one PickFile
// call, scanned into an array, sorted by name and released again.
#include <cstdint>
#include "base/text.h"

// One entry: its name as stored on disk followed by the name as the screen
// shows it (platform NameForScreen), in one heap block of its own.
struct FileEntry {
  char* name = nullptr;
  uint8_t length = 0;
  uint8_t shownLength = 0;
};

extern int32_t FileCount;
// Options of the current PickFile call that the scan and the sort read.
extern bool NormalFiles;    // "NORMAL": plain files are taken too
extern Text SeedName;       // "SEED=": the name the list opens on
extern int32_t SeedIndex;   // set by SortFileList

// Searches directory + mask and keeps the entries the attribute rules take,
// however many; error 217 "[PickFile]" when an entry (or the array that
// holds the entries) does not fit in the heap.
void ScanFiles(const Text& directory, const Text& mask, uint8_t attrMask);
// Sorts the names in byte order (a prefix before the longer name) and finds
// the seed.
void SortFileList();
void FreeFileList();
Text FileName(int32_t item);       // 1-based, as on disk; empty outside the list
Text FileShownName(int32_t item);  // the same name in code page 437
