// The dialog for a DEFAULT.REC found at start: rename it, overwrite it, or stop.
#include "app/existing_file.h"

#include "app/exit_program.h"
#include "app/layout.h"
#include "app/palette.h"
#include "dialogs/message.h"
#include "entry/get_table.h"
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

// The new name's entry field: twelve characters, as a DOS name and its
// extension take.
constexpr uint8_t kNewNameWidth = 12;

void WarningColors(MessageBoxes& boxes) {
  if (IsColorDisplay()) SetMessageColors(boxes, kWarningBox);
}

void NormalColors(MessageBoxes& boxes) {
  if (IsColorDisplay()) SetMessageColors(boxes, kNoteBox);
}

// The buzz before a question about DEFAULT.REC: short tones, the gaps as long.
constexpr uint16_t kBuzzHz = 880;
constexpr int16_t kBuzzTones = 10;
constexpr uint16_t kBuzzToneMs = 10;

void Buzz() {
  Beeper buzz;
  buzz.SetBeep(kBuzzHz, kBuzzTones, kBuzzToneMs);
  buzz.Beep();
}

// A naming error's question, centred, answered by Y, N or Esc. The boxes
// show the name as typed: their option word travels apart from the text,
// so a name holding one is shown, never obeyed.
uint8_t TryAgain(MessageBoxes& boxes, const Text& text) {
  return boxes.MessageBoxWith("centertext", text, Text("YN") + char(keys::kEsc));
}

uint8_t NamingError(MessageBoxes& boxes, const Text& newName) {
  Buzz();
  WarningColors(boxes);
  boxes.SetMessageBox(kRenameNoteRow, kNoteFrame, " FILE NAMING ERROR ");
  return TryAgain(boxes, "The file name " + Trim(newName) +
                             " is incorrect.;Do you wish to try again with another name?;;"
                             "'Y' = attempt to name file again;"
                             "'N' = exit to DOS                ");
}

uint8_t ExistsError(MessageBoxes& boxes, const Text& newName) {
  WarningColors(boxes);
  DrawBox(kRenameBox.left, kRenameBox.top, kRenameBox.right, kRenameBox.bottom, kDialogFrame,
          " Error Renaming DEFAULT.REC ");
  Buzz();
  boxes.SetMessageBox(kRenameNoteRow, kNoteFrame, " NOTE on error ");
  return TryAgain(boxes, "The file " + Trim(newName) +
                             " Exists.;Do you wish to try again with another name?;;"
                             "'Y' = attempt to rename file again;"
                             "'N' = exit to DOS                  ");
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

void CheckExistingMergeFile(MergeOutput& output, MessageBoxes& boxes, GetTable& form) {
  WarningColors(boxes);
  boxes.SetMessageBox(kWarningRow, kDialogFrame, " WARNING ");
  Buzz();
  const uint8_t answer = UpCase(boxes.MessageBox("DEFAULT.REC exists, do you wish to <R>ename, <O>verlay, <E>xit ",
                                                 Text("ROE") + char(keys::kEsc)));
  if (answer == keys::kEsc || answer == 'E') ExitProgram();
  if (answer == 'R') RenameMergeFile(output, boxes, form);
  if (answer == 'O') output.replace = true;
  NormalColors(boxes);
}

void RenameMergeFile(MergeOutput& output, MessageBoxes& boxes, GetTable& form) {
  // Twelve characters as the entry field leaves them; what was typed stays
  // for the next try.
  Text newName;
  for (;;) {
    NormalColors(boxes);
    DrawBox(kRenameBox.left, kRenameBox.top, kRenameBox.right, kRenameBox.bottom, kDialogFrame,
            " Renaming DEFAULT.REC ");
    boxes.SetMessageBox(kRenameNoteRow, kNoteFrame, " NOTE ");
    boxes.MessageBox("If you rename DEFAULT.REC, remember you ;will have to change the name of the;"
                     "RECORD.FILE on SPRINT'S merge menu to ;MATCH the new name to access the data ;"
                     "in the old list.;DEFAULT.REC will contain the new data.",
                     NoWaitKey);
    form.SayGet(kNewNameField.column, kNewNameField.row, "New filename for DEFAULT.REC ", newName, kCharacterGet,
                kNewNameWidth, 0);
    form.EnableEscape();
    form.ReadGets();
    if (form.GetExitCode() == kGetEscaped) ExitProgram();

    uint8_t answer = 0;
    Text typed = Trim(newName);
    if (HasSeparator(typed) || !ValidFileName(typed) || !IsValidDosName(newName) || NamesAFolder(typed)) {
      answer = NamingError(boxes, newName);
    } else {
      newName = Upper(newName);
      Text target = Trim(newName);
      if (FileExists(target)) {
        answer = ExistsError(boxes, newName);
      } else {
        boxes.SetMessageBox(kRenamingRow, kNoteFrame, "");
        boxes.MessageBoxWith("", "Renaming 'DEFAULT.REC' to '" + target + "'", NoWaitKey);
        // Never replaces a file, even one that appeared since the test above.
        if (int rc = plat::FileRename(output.name, target.str()))
          plat::RunError(rc, "RenameMergeFile", output.name + ": " + plat::LastFailureReason());
        // The name is free now, exactly as spelled: a file standing at
        // another case of it (default.rec beside DEFAULT.REC) is another
        // file, and the writer leaves it alone.
        output.exactName = true;
        output.found = plat::LookAtExactName(output.name);
        boxes.CloseMessage();
        plat::GotoXY(1, kPromptRow);
        return;
      }
    }
    if (answer != 'Y') ExitProgram();
  }
}
