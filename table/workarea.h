#pragma once
// An open table as a value (WorkArea) and the work-area slots that hold the
// tables a run has open (WorkAreas). Both are records of owning members:
// a work area owns its file, header, field descriptors, raw record and
// record buffer and the heap it took, and gives them all back when it goes;
// the work areas own the work areas in their slots. The operations are
// functions that take the one they act on: USE and closing here and in
// table/use.h, the moves in table/navigation.h, the field queries in
// table/fields.h, decoding in table/decode.h.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/text.h"
#include "platform/files.h"
#include "table/dbf_header.h"
#include "table/memo_file.h"
#include "table/record_hooks.h"
#include "table/table_memory.h"

constexpr int kWorkAreas = 32;
constexpr int kSearchedSlots = 30;  // the slots searched by path and alias, and closed by CloseAll
constexpr uint8_t kDeletedMark = '*';  // the first byte of a deleted record

struct WorkArea {
  Text path;          // full path, upper case, with extension
  Text alias;         // at most 10 characters, upper case
  uint8_t area = 0;   // the slot it is open in, 1 to 32
  plat::File file;    // open while the work area holds a table
  DbfHeader header;   // the header copy, lengths, record count and field descriptors
  // The record last read, header.recordLength bytes at `record`: where the
  // file's read block holds it, so a walk copies nothing, or in rawRecord
  // (a record across the block's end, the blanks before the first read).
  // Valid until the file is read again: the moves read it, and the table
  // check's walk, which looks at no current record after it.
  const uint8_t* record = nullptr;
  std::vector<uint8_t> rawRecord;
  int32_t recNo = 0;
  bool eof = false;
  bool bof = false;
  // The record buffer: the work area's own (ownBuffer) or the caller's.
  uint8_t* recordBuffer = nullptr;
  uint16_t recordBufferSize = 0;
  std::vector<uint8_t> ownBuffer;
  // The slots that hold the current record's value: bit 0 the deleted flag,
  // bit k field k. A move clears them all when the work area owns its
  // buffer, and each is decoded from the raw record when it is asked for.
  std::bitset<kMaxFields + 1> decoded;
  // Slots decoded from the raw record since the open, one per field (whole
  // records count every field): tests see through it what was decoded.
  uint64_t fieldsDecoded = 0;
  const RecordHooks* hooks = nullptr;  // its work areas' hooks
  HeapReservation memory;              // the heap the open took
  // The memo file beside the table, opened when the later families are read
  // and a field's memo text can be read (see TableOpening); a MemoFile that
  // is not open otherwise.
  MemoFile memo;
};

// How the work areas open tables. By default as dBASE III and II tables
// only (version bytes 02h, 03h, 83h; types C, D, L, M, N). With
// laterFamilies the tables of dBASE IV, FoxPro 2 and Visual FoxPro open
// too, with their field types, and the memo file beside a table with memo
// fields is opened for their texts; the refusal of such a table without it
// ends its second line with laterFamiliesHint.
struct TableOpening {
  bool laterFamilies = false;
  Text laterFamiliesHint;  // "karvelo --values reads it"; empty: the line only names the family
};

// The 32 slots, each empty or owning one WorkArea, and the current slot
// (SELECT). The caller holds them for as long as its tables are open: when
// they go, every slot is closed, however the run ends (a halt unwinds
// through their holder). They are not copied or moved, since their tables
// point at their hooks.
struct WorkAreas {
  std::array<std::unique_ptr<WorkArea>, kWorkAreas + 1> slots;  // 1 to 32
  uint8_t current = 1;
  RecordHooks hooks;
  TableOpening opening;

  WorkAreas() = default;
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // The table of the current slot; nullptr when the slot is empty.
  WorkArea* Current() const { return current >= 1 && current <= kWorkAreas ? slots[current].get() : nullptr; }
};

// The table of the current slot for `context`; error 215 ("No database in
// use") ends the run when the slot is empty.
WorkArea& InUse(const WorkAreas& areas, const char* context);
// Closes the file of a work area and gives back its raw record and field
// descriptors; a failed close is a halt with its code.
void CloseDbf(WorkArea& wa);
// Closes the table of the current slot and empties the slot; nothing for
// an empty slot.
void CloseArea(WorkAreas& areas);
// ErrorCode 0, slots 1 to 30 closed in turn (each made current while it is
// closed), then slot 1 current.
void CloseAll(WorkAreas& areas);
// The alias of the current slot's table; empty when the slot is empty.
Text Alias(const WorkAreas& areas);

// Raises error 215 ("No database in use") for `context` and work area
// `area`: the halt screen.
[[noreturn]] void RaiseNoDatabaseInUse(const char* context, uint8_t area);
// Every operation on a table starts with this: error 215 ends the run when
// the work area holds no table (it was closed, or another took its place).
// Inline: it runs several times for every record read.
inline void NoDatabaseInUse(const WorkArea& wa, const char* context) {
  if (wa.file.fd < 0) RaiseNoDatabaseInUse(context, wa.area);
}
