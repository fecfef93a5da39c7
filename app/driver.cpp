// The program driver: start-up in a fixed order, the run sequence and the
// one exit routine.
#include "app/driver.h"

#include <string>

#include "app/command_line.h"
#include "app/existing_file.h"
#include "app/exit_program.h"
#include "app/job.h"
#include "app/layout.h"
#include "app/merge_options.h"
#include "app/merge_writer.h"
#include "app/palette.h"
#include "app/screens.h"
#include "app/viewer.h"
#include "dialogs/message.h"
#include "dialogs/pick_list.h"
#include "dialogs/tag_list.h"
#include "entry/data_entry_init.h"
#include "entry/prompt.h"
#include "base/scoped_hook.h"
#include "base/text_helpers.h"
#include "platform/escape_controls.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/country.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "screen/colors.h"
#include "screen/video.h"
#include "screen/activity.h"
#include "screen/window_stack.h"
#include "table/navigation.h"
#include "table/use.h"
#include "table/use_name.h"
#include "table/workarea.h"

namespace {

// The console as the run time finds it: a graphics mode becomes the 80 by 25
// colour text mode, and the text colour is the one under the cursor.
void InitConsole() {
  uint8_t mode = plat::Bios().videoMode;
  if (mode > 3 && mode != 7) plat::Bios().videoMode = 3;
  const uint8_t* cell = plat::ScreenMemory() + plat::CellOffset(plat::CursorCol(), plat::CursorRow());
  plat::SetTextAttr(cell[1]);
  InitKeyboard();
}

void SetColorScheme(Widgets& widgets) {
  if (!IsColorDisplay()) return;
  SetColors(kRunScreen);
  SetTagColors(widgets.tagList, kRunLists);
  SetPickColors(widgets.pickList, kRunLists);
  SetMessageColors(widgets.messages, kNoteBox);
}

// The field step: the field chooser, then, when something was chosen, the
// writer and the viewer of what it wrote.
void RunFieldStep(Job& job, TagList& fieldList) {
  job.fields = ChooseFields(job.descriptions, fieldList);
  if (job.fields.empty()) return;
  WriteMergeFile(job.output, job.areas, job.fields, job.options);
  ViewMergeFile(job.output.file, WritesUtf8(job.options));
}

bool HasWildcard(const Text& t) { return t.Pos('*') > 0 || t.Pos('?') > 0; }

// A table named on the command line that is not there: the cleared screen
// of the exit routine, then its name once the screen is restored.
[[noreturn]] void EndTableNotFound(const std::string& named) {
  ClearForExit();
  plat::SetClosingMessage("KARVELO: table " + plat::EscapeControls(NameOfTable(named).named) + " not found\n");
  plat::Halt(err::kFileNotFound);  // the exit code the open gives a missing table
}

// A table named must be there before anything is asked, so nobody decides
// about DEFAULT.REC for a run that cannot convert: a missing one ends the
// run, a mask that matches nothing shows the pick list's No Files box.
void CheckNamedTable(const std::string& named, PickList& tableList) {
  if (named.empty()) return;
  Text path = TablePath(named);
  if (!HasWildcard(path)) {
    if (!FileExists(path)) EndTableNotFound(named);
  } else if (!tableList.PickFileFindsAny(path)) {
    tableList.PickFile(path);
    ExitProgram();
  }
}

}  // namespace

std::string TableNameForUser(const std::string& named) { return plat::ResolveCase(NameOfTable(named).named); }

std::string WithTableNameForUser(const std::string& text, const std::string& named) {
  const std::string used = NameOfTable(named).path;
  const std::string shown = TableNameForUser(named);
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find(used, from)) != std::string::npos; from = at + used.size())
    out += text.substr(from, at - from) + shown;
  return out + text.substr(from);
}

void StartUp() {
  InitConsole();
  InitErrors();
  DetectCountry();
  plat::PrinterOpen();
  plat::AddExitStep(plat::PrinterClose);
  InitActivity();
  InitDataEntry();
  InitWindows();
}

Text ChooseTable(const std::string& named, PickList& tableList) {
  Text table;
  if (!named.empty()) {
    table = TablePath(named);
    if (HasWildcard(table)) {
      table = tableList.PickFile(table);
    } else {
      if (!FileExists(table)) EndTableNotFound(named);
      return table;
    }
  } else {
    tableList.SetPickWindow(kTableList.left, kTableList.top, kTableList.right, kTableList.bottom, kTableListFrame,
                            " Databases ");
    table = tableList.PickFile("*.DBF");
  }
  if (table.empty()) ExitProgram();
  // The chosen entry as a full path, so its blanks are its own and never
  // trimmed away as the blanks around a name.
  return TablePath(table.str());
}

int KarveloProgram() {
  StartUp();
  Widgets widgets;
  RunProgram(widgets);
}

void RunProgram(Widgets& widgets) {
  // Every end of the run leaves by a throw from Halt, through here, and
  // the job goes with it.
  Job job;
  RunProgram(job, widgets);
}

void RunProgram(Job& job, Widgets& widgets) {
  // The run's record reads tick the activity indicator, which shows only
  // while it is on.
  const ScopedHook ticks(job.areas.hooks.recordActivityHook, RecordHook(ActivityTick));
  job.line = ProgramCommandLine();
  SetColorScheme(widgets);
  ShowTitleScreen();
  CheckNamedTable(job.line.table, widgets.pickList);
  // What stands at DEFAULT.REC now is all the writer may replace, and only
  // when the user chooses to overwrite it.
  job.output.found = plat::LookAtName(job.output.name);
  job.output.replace = false;
  if (FileExists(job.output.name)) {
    CheckExistingMergeFile(job.output, widgets.messages, widgets.form);
    // Overlay of a name the writer will refuse: said now, not after the work.
    if (job.output.replace) RefuseUnwritableOutput(job.output, nullptr);
    ShowTitleScreen();
  }
  job.tablePath = ChooseTable(job.line.table, widgets.pickList);
  job.areas.opening = TableOpeningFor(job.line);
  WorkArea& table = *USE(job.areas, UseNameFor(job.tablePath));
  job.options = MergeOptionsFor(job.line, table, &job.recoding, &job.tally);
  if (RecCount(table) == 0) {
    uint8_t key = 0;
    PromptKey("Empty Database, No records available to transfer...", key);
  } else {
    // Whatever the writer will refuse (a folder asked about by nobody, a
    // link to the table now open) is refused before the field list.
    RefuseUnwritableOutput(job.output, &table);
    plat::ClrScr();
    ShowFieldInstructions();
    job.descriptions = BuildFieldDescriptions(table);
    RunFieldStep(job, widgets.tagList);
    CloseAll(job.areas);
  }
  ExitProgram();
}
