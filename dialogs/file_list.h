#pragma once
// The pick list's file list: the matching directory entries of one PickFile
// call, scanned, sorted by name and released again.
#include <cstdint>
#include "entry/text.h"

struct FileEntry {
  Text name;  // whole, as stored on disk
  FileEntry* prev = nullptr;
  FileEntry* next = nullptr;
};

extern FileEntry* FileListHead;
extern int16_t FileCount;
// Options of the current PickFile call that the scan and the sort read.
extern bool NormalFiles;    // "NORMAL": plain files are taken too
extern Text SeedName;       // "SEED=": the name the list opens on
extern int16_t SeedIndex;   // set by SortFileList

// Searches directory + mask and keeps the entries the attribute rules take;
// error 217 "[PickFile]" when an entry does not fit in memory.
void ScanFiles(const Text& directory, const Text& mask, uint8_t attrMask);
void SortFileList();
void FreeFileList();
FileEntry* FileAt(int item);  // 1-based; nullptr outside the list
