// Closing work areas, and the check every table operation starts with.
#include "table/workarea.h"

#include "base/decimal_text.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"

void RaiseNoDatabaseInUse(const char* context, uint8_t area) {
  RaiseError(err::kNoDatabaseInUse, "No database in use [" + Text(context) + "]  WorkArea = " + DecimalText(area));
}

WorkArea& InUse(const WorkAreas& areas, const char* context) {
  WorkArea* wa = areas.Current();
  if (!wa) RaiseNoDatabaseInUse(context, areas.current);
  return *wa;
}

Text Alias(const WorkAreas& areas) {
  const WorkArea* wa = areas.Current();
  return wa ? wa->alias : Text();
}

void CloseDbf(WorkArea& wa) {
  ErrorCode = 0;
  if (wa.file.fd >= 0) {
    ErrorCode = static_cast<uint16_t>(plat::FileClose(&wa.file));
    if (ErrorCode) RaiseError(ErrorCode, "File:  " + wa.path + " [CloseDbf(" + wa.path + ")]");
  }
  wa.record = nullptr;
  wa.rawRecord = {};
  wa.header.fields = {};
}

void CloseArea(WorkAreas& areas) {
  WorkArea* wa = areas.Current();
  if (!wa) return;
  CloseDbf(*wa);
  areas.slots[areas.current].reset();
}

void CloseAll(WorkAreas& areas) {
  ErrorCode = 0;
  for (int s = 1; s <= kSearchedSlots; ++s) {
    areas.current = static_cast<uint8_t>(s);
    CloseArea(areas);
  }
  areas.current = 1;
}
