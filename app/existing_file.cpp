// The dialog for a DEFAULT.REC found at start: rename it, overwrite it, or stop.
#include "app/existing_file.h"

#include "app/answer.h"
#include "app/exit_program.h"
#include "app/layout.h"
#include "app/palette.h"
#include "dialogs/message.h"
#include "entry/get_table.h"
#include "entry/read_gets.h"
#include "entry/prompt.h"
#include "base/text_helpers.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/country_text.h"
#include "runtime/keys.h"
#include "screen/colors.h"
#include "screen/draw_box.h"
#include "screen/video.h"
#include "table/valid_file_name.h"

namespace {

const Text kEscKeys = Text("YN") + char(keys::kEsc);
// The new name's entry field: twelve characters, as a DOS name and its
// extension take.
constexpr uint8_t kNewNameWidth = 12;

void WarningColors() {
  if (IsColorDisplay()) SetMessageColors(kWarningBox);
}

void NormalColors() {
  if (IsColorDisplay()) SetMessageColors(kNoteBox);
}

void Buzz() {
  SetBeep(880, 10, 10);
  Beep();
}

// The boxes below show the name as typed: their option word travels apart
// from the text, so a name holding one is shown, never obeyed.
uint8_t NamingError(const Text& newName) {
  Buzz();
  WarningColors();
  SetMessageBox(kRenameNoteRow, kNoteFrame, " FILE NAMING ERROR ");
  return MessageBoxWith("centertext",
                        "The file name " + Trim(newName) +
                            " is incorrect.;Do you wish to try again with another name?;;"
                            "'Y' = attempt to name file again;"
                            "'N' = exit to DOS                ",
                        kEscKeys);
}

uint8_t ExistsError(const Text& newName) {
  WarningColors();
  DrawBox(kRenameBox.left, kRenameBox.top, kRenameBox.right, kRenameBox.bottom, kDialogFrame,
          " Error Renaming DEFAULT.REC ");
  Buzz();
  SetMessageBox(kRenameNoteRow, kNoteFrame, " NOTE on error ");
  return MessageBoxWith("centertext",
                        "The file " + Trim(newName) +
                            " Exists.;Do you wish to try again with another name?;;"
                            "'Y' = attempt to rename file again;"
                            "'N' = exit to DOS                  ",
                        kEscKeys);
}

bool HasSeparator(const Text& name) { return name.Pos('/') > 0 || name.Pos('\\') > 0; }

// DEFAULT.REC is renamed within the current folder only: a name with a
// directory part, or the name of a folder (or of a link to one), is no name
// for it.
bool NamesAFolder(const Text& name) { return plat::LookAtName(name.str()).kind == plat::NameKind::Directory; }

}  // namespace

bool IsValidDosName(const Text& name) {
  Text t = Trim(name);
  int p = t.Pos('.');
  if (p > 0) return !(p > 9 || t.size() - p > 3);
  return t.size() <= 8;
}

void CheckExistingMergeFile(MergeOutput& output) {
  WarningColors();
  SetMessageBox(kWarningRow, kDialogFrame, " WARNING ");
  Buzz();  // these beep settings stay for the rest of the run
  Answer = UpCase(MessageBox("DEFAULT.REC exists, do you wish to <R>ename, <O>verlay, <E>xit ",
                             Text("ROE") + char(keys::kEsc)));
  if (Answer == keys::kEsc || Answer == 'E') ExitProgram();
  if (Answer == 'R') RenameMergeFile(output);
  if (Answer == 'O') output.replace = true;
  NormalColors();
}

void RenameMergeFile(MergeOutput& output) {
  // Twelve characters as the entry field leaves them; what was typed stays
  // for the next try.
  Text newName;
  for (;;) {
    NormalColors();
    DrawBox(kRenameBox.left, kRenameBox.top, kRenameBox.right, kRenameBox.bottom, kDialogFrame,
            " Renaming DEFAULT.REC ");
    SetMessageBox(kRenameNoteRow, kNoteFrame, " NOTE ");
    MessageBox("If you rename DEFAULT.REC, remember you ;will have to change the name of the;"
               "RECORD.FILE on SPRINT'S merge menu to ;MATCH the new name to access the data ;"
               "in the old list.;DEFAULT.REC will contain the new data.",
               NoWaitKey);
    SayGet(kNewNameField.column, kNewNameField.row, "New filename for DEFAULT.REC ", newName, kCharacterGet,
           kNewNameWidth, 0);
    EnableEscape();
    ReadGets();
    if (GetExitCode == kGetEscaped) ExitProgram();

    Text typed = Trim(newName);
    if (HasSeparator(typed) || !ValidFileName(typed) || !IsValidDosName(newName) || NamesAFolder(typed)) {
      Answer = NamingError(newName);
    } else {
      newName = Upper(newName);
      Text target = Trim(newName);
      if (FileExists(target)) {
        Answer = ExistsError(newName);
      } else {
        SetMessageBox(kRenamingRow, kNoteFrame, "");
        MessageBoxWith("", "Renaming 'DEFAULT.REC' to '" + target + "'", NoWaitKey);
        // Never replaces a file, even one that appeared since the test above.
        if (int rc = plat::FileRename(output.name, target.str()))
          plat::RunError(rc, "RenameMergeFile", output.name + ": " + plat::LastFailureReason());
        // The name is free now, exactly as spelled: a file standing at
        // another case of it (default.rec beside DEFAULT.REC) is another
        // file, and the writer leaves it alone.
        output.exactName = true;
        output.found = plat::LookAtExactName(output.name);
        CloseMessage();
        plat::GotoXY(1, kPromptRow);
        return;
      }
    }
    if (Answer != 'Y') ExitProgram();
  }
}
