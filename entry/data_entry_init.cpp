// Start-up and shut-down of the data-entry subsystem and of the screen state
// it owns: the colour set, direct screen writing and the cursor shapes. The
// GET tables are objects of their callers, each releasing its fields.
#include "entry/data_entry_init.h"

#include "entry/prompt.h"
#include "platform/process.h"
#include "runtime/country.h"
#include "screen/colors.h"
#include "screen/direct.h"

namespace {

void DataEntryShutdown() { RestoreCursorShape(StartupCursorShape); }

}  // namespace

void InitDataEntry() {
  plat::AddExitStep(DataEntryShutdown);
  ResetPromptState();  // overwrite mode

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
