// The Say/Get field table: registering fields, showing them and releasing
// them again.
#include "entry/get_table.h"

#include <new>

#include "entry/get_table_internal.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "screen/colors.h"
#include "screen/direct.h"

uint8_t GetExitCode = kGetCompleted;

GetRecord** GetSlots = nullptr;
int GetSlotCount = 0;

namespace {

constexpr size_t kGetRecordSize = 72;  // the record's size as the heap test counts it

// The field text as shown: the variable's text padded with blanks or cut to
// exactly width characters.
Text FieldText(const GetRecord& g) {
  Text t = g.variable ? *g.variable : Text();
  t.Cut(g.width);
  while (t.size() < g.width) t += ' ';
  return t;
}

}  // namespace

int GetCount() { return GetSlotCount; }

GetRecord* GetField(int index) {
  if (!GetSlots || index < 1 || index > GetSlotCount) return nullptr;
  return GetSlots[index - 1];
}

void SayGet(uint8_t column, uint8_t row, const Text& prompt, Text& variable, uint8_t kind,
            uint8_t width, uint8_t trim) {
  if (!GetSlots) return;
  if (GetSlotCount >= kMaxGets) {
    SayAt(column, row, "Too many GETs");
    return;
  }
  // Row first: the first argument is the row and the second the column.
  if (RowFirstCoords) ConvertRowCol(column, row);

  // The field counts from here; a refused reservation takes it back before
  // the error ends the run, so the shut-down step never sees a half-made field.
  ++GetSlotCount;
  if (plat::MaxAvail() <= kGetRecordSize) {
    plat::GotoXY(column, row);
    --GetSlotCount;
    RaiseError(err::kInsufficientMemory, "[SayGet]");
  }
  void* block = plat::GetMem(sizeof(GetRecord));
  if (!block) {
    plat::GotoXY(column, row);
    --GetSlotCount;
    RaiseError(err::kInsufficientMemory, "[SayGet]");
  }
  GetRecord* g = new (block) GetRecord();

  void* promptBlock = nullptr;
  if (plat::MaxAvail() > static_cast<size_t>(prompt.size()) + 1)
    promptBlock = plat::GetMem(sizeof(Text));
  if (!promptBlock) {
    g->~GetRecord();
    plat::FreeMem(block, sizeof(GetRecord));
    --GetSlotCount;
    RaiseError(err::kInsufficientMemory, "[SayGet]");
  }
  g->prompt = new (promptBlock) Text(prompt);

  g->row = row;
  g->column = column;
  g->kind = kind;
  g->variable = &variable;
  g->trim = trim;
  g->stdAttr = Colors.StdAttr;
  g->enhAttr = Colors.EnhAttr;
  g->index = static_cast<uint8_t>(GetSlotCount);
  g->width = width != 0 ? width : static_cast<uint8_t>(variable.size());
  g->dataColumn = static_cast<uint8_t>(column + prompt.size());
  g->endColumn = static_cast<uint16_t>(g->dataColumn + g->width - 1);
  GetSlots[GetSlotCount - 1] = g;

  ShowGet(g->index, false, false);
  if (g->endColumn < plat::kCols) plat::GotoXY(g->endColumn + 2, g->row);
}

void ShowGet(uint8_t index, bool painted, bool selected) {
  GetRecord* g = GetField(index);
  if (!g) return;
  if (!painted) {
    if (g->prompt && !g->prompt->empty())
      PutStrAttr(*g->prompt, AbsRow(g->row), AbsColumn(g->column), g->stdAttr);
    PutStrAttr(FieldText(*g), AbsRow(g->row), AbsColumn(g->dataColumn), g->stdAttr);
  } else {
    uint8_t attr = (selected && Colors.SelectAttr != 0) ? Colors.SelectAttr : g->enhAttr;
    PutStrAttr(FieldText(*g), AbsRow(g->row), AbsColumn(g->dataColumn), attr);
  }
  RefreshShadow();
}

void ClearGets() {
  if (!GetSlots) return;
  for (int i = GetSlotCount; i >= 1; --i) {
    GetRecord* g = GetSlots[i - 1];
    if (!g) continue;
    if (g->prompt) {
      g->prompt->~Text();
      plat::FreeMem(g->prompt, sizeof(Text));
    }
    g->~GetRecord();
    plat::FreeMem(g, sizeof(GetRecord));
    GetSlots[i - 1] = nullptr;
  }
  GetSlotCount = 0;
}
