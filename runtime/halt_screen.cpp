// The halt screen: a yellow box at the top of the screen naming the error and
// its context, then the end of the process with the error code.
#include "entry/text_helpers.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"

namespace {

constexpr uint8_t kHaltAttr = 14;  // yellow on black

}  // namespace

void ShowErrorAndHalt() {
  if (ErrorCode == 0) return;
  const Text message = ErrorText(ErrorCode);
  if (HaltReporter) HaltReporter(ErrorCode, message, ErrorContext);

  // Bell and line end wherever the cursor is, in whatever window is current.
  plat::Write("\x07");
  plat::WriteLn();

  int lines = 1 + CharCount(10, ErrorContext);
  // A context with many line feeds cannot make the box taller than the screen.
  int boxBottom = lines + 5;
  if (boxBottom > plat::kRows) boxBottom = plat::kRows;

  plat::SetWindow(1, 1, plat::kCols, boxBottom);
  plat::SetTextAttr(kHaltAttr);
  plat::ClrScr();

  plat::WriteLn();
  plat::WriteLn("Program halted.");
  Text line = "Error # " + NumToStr(ErrorCode, 3) + " (" + message + ")";
  plat::WriteLn(line.view());
  plat::Write(ErrorContext.view());
  plat::WriteLn();
  ErrorContext = Text();
  // The 80th dash fills the row and wraps, so the box ends with an empty row.
  plat::Write(Replicate('-', plat::kCols).view());

  plat::SetWindow(1, 1, plat::kCols, plat::kRows);
  int cursorRow = lines + 6;
  if (cursorRow > plat::kRows) cursorRow = plat::kRows;
  plat::GotoXY(1, cursorRow);

  // Exit codes are one byte: 1101 ends the process with 77.
  plat::Halt(ErrorCode & 0xFF);
}
