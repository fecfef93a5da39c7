// ReadGets: the form of registered fields, edited one after another.
#include "entry/read_gets.h"

#include "entry/get_table.h"
#include "entry/get_table_internal.h"
#include "entry/line_editor.h"
#include "entry/prompt.h"
#include "screen/colors.h"
#include "screen/direct.h"

void ReadGets() {
  GetExitCode = 0;
  if (GetSlotCount == 0) return;
  for (int i = 1; i <= GetSlotCount; ++i) ShowGet(static_cast<uint8_t>(i), true, false);

  int field = 1;
  uint16_t savedShape = 0;
  SaveCursorShape(savedShape);
  ShowCursor();
  while (field >= 1 && field <= GetSlotCount) {
    SetCurrentAttr(GetSlots[field - 1]->stdAttr & 0x7F);
    EditGet(static_cast<uint8_t>(field), field);
  }

  for (int i = 1; i <= GetSlotCount; ++i) {
    const GetRecord* g = GetSlots[i - 1];
    PutAttr(g->width, AbsRow(g->row), AbsColumn(g->dataColumn), g->stdAttr);
  }
  RefreshShadow();
  ClearGets();
  SetCurrentAttr(Colors.StdAttr & 0x7F);
  RestoreCursorShape(savedShape);
}
