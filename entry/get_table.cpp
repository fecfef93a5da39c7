// The Say/Get field table: registering fields, showing them and releasing
// them again.
#include "entry/get_table.h"

#include <new>

#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "screen/colors.h"
#include "screen/direct.h"

namespace {

constexpr size_t kGetTableBytes = 512;  // 128 slots as the heap test counts them
constexpr size_t kGetRecordSize = 72;   // the record's size as the heap test counts it

// The field text as shown: the variable's text padded with blanks or cut to
// exactly width characters.
Text FieldText(const GetRecord& g) {
  Text t = g.variable ? *g.variable : Text();
  t.Cut(g.width);
  while (t.size() < g.width) t += ' ';
  return t;
}

}  // namespace

GetTable::GetTable() {
  if (plat::MaxAvail() < kGetTableBytes) RaiseError(err::kInsufficientMemory, "For GET table [SAYGET4]");
  plat::TakeMem(kGetTableBytes);
}

GetTable::~GetTable() {
  ClearGets();
  plat::GiveBackMem(kGetTableBytes);
}

GetRecord* GetTable::GetField(int index) const {
  if (index < 1 || index > count_) return nullptr;
  return slots_[size_t(index - 1)];
}

void GetTable::SayGet(uint8_t column, uint8_t row, const Text& prompt, Text& variable, uint8_t kind,
                      uint8_t width, uint8_t trim) {
  if (count_ >= kMaxGets) {
    SayAt(column, row, "Too many GETs");
    return;
  }
  // Row first: the first argument is the row and the second the column.
  if (RowFirstCoords) ConvertRowCol(column, row);

  // The field counts from here; a refused reservation takes it back before
  // the error ends the run, so the table's end never sees a half-made field.
  ++count_;
  if (plat::MaxAvail() <= kGetRecordSize) {
    plat::GotoXY(column, row);
    --count_;
    RaiseError(err::kInsufficientMemory, "[SayGet]");
  }
  void* block = plat::GetMem(sizeof(GetRecord));
  if (!block) {
    plat::GotoXY(column, row);
    --count_;
    RaiseError(err::kInsufficientMemory, "[SayGet]");
  }
  GetRecord* g = new (block) GetRecord();

  void* promptBlock = nullptr;
  if (plat::MaxAvail() > static_cast<size_t>(prompt.size()) + 1)
    promptBlock = plat::GetMem(sizeof(Text));
  if (!promptBlock) {
    g->~GetRecord();
    plat::FreeMem(block, sizeof(GetRecord));
    --count_;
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
  g->index = static_cast<uint8_t>(count_);
  g->width = width != 0 ? width : static_cast<uint8_t>(variable.size());
  g->dataColumn = static_cast<uint8_t>(column + prompt.size());
  g->endColumn = static_cast<uint16_t>(g->dataColumn + g->width - 1);
  slots_[size_t(count_ - 1)] = g;

  ShowGet(g->index, false, false);
  if (g->endColumn < plat::kCols) plat::GotoXY(g->endColumn + 2, g->row);
}

void GetTable::ShowGet(uint8_t index, bool painted, bool selected) const {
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

void GetTable::ClearGets() {
  for (int i = count_; i >= 1; --i) {
    GetRecord* g = slots_[size_t(i - 1)];
    if (!g) continue;
    if (g->prompt) {
      g->prompt->~Text();
      plat::FreeMem(g->prompt, sizeof(Text));
    }
    g->~GetRecord();
    plat::FreeMem(g, sizeof(GetRecord));
    slots_[size_t(i - 1)] = nullptr;
  }
  count_ = 0;
}
