// Work-area slots, closing, and the exit step that closes every table.
#include "table/workarea.h"

#include "base/decimal_text.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "table/record_hooks.h"
#include "table/table_memory.h"

WorkArea* WorkAreas[kWorkAreas + 1] = {};
uint8_t CurrentArea = 1;

namespace {

void ReleaseTableMemory(WorkArea& wa) {
  TableFreeMem(wa.rawRecord, wa.recordLength);
  wa.rawRecord = nullptr;
  TableFreeMem(wa.fields, sizeof(FieldDescriptor) * wa.fieldCount);
  wa.fields = nullptr;
}

void ReleaseWorkArea(WorkArea* wa) {
  if (wa->ownsBuffer) TableFreeMem(wa->recordBuffer, wa->recordBufferSize);
  wa->recordBuffer = nullptr;
  wa->~WorkArea();
  TableFreeMem(wa, sizeof(WorkArea));
}

// Closes and releases a slot without raising: used on the way out, where a
// close failure can no longer be reported.
void DropSlot(int slot) {
  WorkArea* wa = WorkAreas[slot];
  if (!wa) return;
  if (wa->fileState == 1) plat::FileClose(&wa->file);
  wa->fileState = 0;
  ReleaseTableMemory(*wa);
  ReleaseWorkArea(wa);
  WorkAreas[slot] = nullptr;
}

// Runs on every end of the program. The error code of a halt stays as it was,
// so whatever runs after this step still sees it.
void TableExitStep() {
  uint16_t code = ErrorCode;
  for (int s = kWorkAreas; s >= 1; --s) DropSlot(s);
  CurrentArea = 1;
  ErrorCode = code;
}

}  // namespace

void InitTableAccess() {
  for (int s = 1; s <= kWorkAreas; ++s) DropSlot(s);
  CurrentArea = 1;
  RecordReadHook = nullptr;
  HeaderReadHook = nullptr;
  plat::AddExitStep(TableExitStep);
}

void RaiseNoDatabaseInUse(const char* context) {
  RaiseError(err::kNoDatabaseInUse,
             "No database in use [" + Text(context) + "]  WorkArea = " + DecimalText(CurrentArea));
}

Text Alias() {
  WorkArea* wa = CurrentWorkArea();
  return wa ? wa->alias : Text();
}

void CloseDbf(WorkArea& wa) {
  ErrorCode = 0;
  if (wa.fileState == 1) {
    ErrorCode = static_cast<uint16_t>(plat::FileClose(&wa.file));
    if (ErrorCode)
      RaiseError(ErrorCode, "File:  " + wa.path + " [CloseDbf(" + wa.path + ")]");
  }
  wa.fileState = 0;
  ReleaseTableMemory(wa);
}

void CloseArea() {
  WorkArea* wa = CurrentWorkArea();
  if (!wa) return;
  CloseDbf(*wa);
  ReleaseWorkArea(wa);
  WorkAreas[CurrentArea] = nullptr;
}

void CloseAll() {
  ErrorCode = 0;
  for (int s = 1; s <= kSearchedSlots; ++s) {
    CurrentArea = static_cast<uint8_t>(s);
    CloseArea();
  }
  CurrentArea = 1;
}
