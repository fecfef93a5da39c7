// Start-up and shut-down of the data-entry subsystem and of the screen state
// it owns: the GET table, the colour set, direct screen writing and the
// cursor shapes.
#include "entry/data_entry_init.h"

#include "entry/get_table.h"
#include "entry/get_table_internal.h"
#include "entry/prompt.h"
#include "platform/process.h"
#include "runtime/country.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "screen/colors.h"
#include "screen/direct.h"

namespace {

constexpr size_t kGetTableBytes = 512;  // 128 slots as the heap test counts them

void DataEntryShutdown() {
  ClearGets();
  RestoreCursorShape(StartupCursorShape);
}

}  // namespace

void InitDataEntry() {
  if (plat::MaxAvail() < kGetTableBytes) RaiseError(err::kInsufficientMemory, "For GET table [SAYGET4]");
  plat::AddExitStep(DataEntryShutdown);

  // The slot block lives for the whole run; a second start-up (tests) keeps it.
  if (!GetSlots) {
    GetSlots = static_cast<GetRecord**>(plat::GetMem(kMaxGets * sizeof(GetRecord*)));
    if (!GetSlots) RaiseError(err::kInsufficientMemory, "For GET table [SAYGET4]");
  }
  for (int i = 0; i < kMaxGets; ++i) GetSlots[i] = nullptr;
  GetSlotCount = 0;
  GetExitCode = kGetCompleted;
  EscapeEnabled = false;
  ResetPromptState();  // beep settings silent, overwrite mode

  InitColors();
  Colors.SelectAttr = 0;

  // The separators of the country style in force.
  bool comma = CountryStyle >= 3 && CountryStyle <= 6;
  DecimalPoint = comma ? ',' : '.';
  ThousandsSeparator = comma ? '.' : ',';

  InitDirectScreen();
  InitCursorShapes();
  SaveCursorShape(StartupCursorShape);
}
