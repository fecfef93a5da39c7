#pragma once
// dBASE table files and the work areas that hold them open.
#include <bitset>
#include <cstdint>
#include "base/text.h"
#include "platform/files.h"
#include "table/field_types.h"

constexpr int kWorkAreas = 32;
constexpr int kSearchedSlots = 30;  // the slots searched by path and alias, and closed by CloseAll
constexpr int kMaxFields = 128;
constexpr int kHeaderReadSize = 32 + kMaxFields * 32 + 1;  // 4,129
constexpr uint8_t kDeletedMark = '*';  // the first byte of a deleted record
constexpr int kDateTextLen = 8;        // a stored date, YYYYMMDD

struct FieldDescriptor {
  Text name;          // at most 10 characters, as stored
  uint8_t type = 0;   // C, D, L, M or N
  uint8_t length = 0;
  uint8_t decimals = 0;
  Decoding decoding = Decoding::kNone;  // the type's, from the table of field types
  uint16_t offset = 0;  // first byte within the record (the first field is at 1)
  uint16_t slot = 0;    // first byte of its slot in the record buffer (the first field's is 1)
};

struct WorkArea {
  Text path;                 // full path, upper case, with extension
  uint8_t header[32] = {};
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  uint8_t fieldCount = 0;
  FieldDescriptor* fields = nullptr;  // owned, fieldCount entries
  uint8_t fileState = 0;              // 0 closed, 1 open
  uint8_t* rawRecord = nullptr;       // owned, recordLength bytes
  int32_t recordCount = 0;
  int32_t recNo = 0;
  bool eof = false;
  bool bof = false;
  plat::File file;
  uint8_t* recordBuffer = nullptr;
  uint16_t recordBufferSize = 0;
  bool ownsBuffer = false;
  // The slots that hold the current record's value: bit 0 the deleted flag,
  // bit k field k. A move clears them all when the work area owns its
  // buffer, and each is decoded from the raw record when it is asked for.
  std::bitset<kMaxFields + 1> decoded;
  Text alias;                // at most 10 characters, upper case
};

extern WorkArea* WorkAreas[kWorkAreas + 1];  // slots 1..32
extern uint8_t CurrentArea;

void InitTableAccess();  // empties every slot, registers the exit step
// nullptr when the slot is empty. Inline, like NoDatabaseInUse: both run
// several times for every record read.
inline WorkArea* CurrentWorkArea() {
  return CurrentArea >= 1 && CurrentArea <= kWorkAreas ? WorkAreas[CurrentArea] : nullptr;
}
void CloseDbf(WorkArea& wa);
void CloseArea();
void CloseAll();
Text Alias();
// Raises error 215 ("No database in use") for `context`: the halt screen.
[[noreturn]] void RaiseNoDatabaseInUse(const char* context);
// False while the current slot holds a table; otherwise error 215 ends the
// run, so it never yields true.
inline bool NoDatabaseInUse(const char* context) {
  if (CurrentWorkArea()) return false;
  RaiseNoDatabaseInUse(context);
}
