// ReadGets: the form of registered fields, edited one after another.
#include "entry/read_gets.h"

#include "entry/get_table.h"
#include "entry/line_editor.h"
#include "entry/prompt.h"
#include "screen/colors.h"
#include "screen/direct.h"

void GetTable::ReadGets() {
  exitCode_ = kGetCompleted;
  if (GetCount() == 0) return;
  for (int i = 1; i <= GetCount(); ++i) ShowGet(static_cast<uint8_t>(i), true, false);

  int field = 1;
  uint16_t savedShape = 0;
  SaveCursorShape(savedShape);
  ShowCursor();
  while (field >= 1 && field <= GetCount()) {
    SetCurrentAttr(GetField(field)->stdAttr & 0x7F);
    EditGet(*this, static_cast<uint8_t>(field), field);
  }

  for (int i = 1; i <= GetCount(); ++i) {
    const GetRecord* g = GetField(i);
    PutAttr(g->width, AbsRow(g->row), AbsColumn(g->dataColumn), g->stdAttr);
  }
  RefreshShadow();
  ClearGets();
  SetCurrentAttr(Colors.StdAttr & 0x7F);
  RestoreCursorShape(savedShape);
}
