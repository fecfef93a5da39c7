// The halt screen: a yellow box at the top of the screen naming the error and
// its context, then the end of the process with the error code.
#include "runtime/halt_screen.h"

#include "base/text_helpers.h"
#include "platform/escape_controls.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_text.h"

HaltReport HaltReporter;

namespace {

constexpr uint8_t kHaltAttr = 14;  // yellow on black

// The rows the context takes when the console writes it from column 1 of
// an 80-column window: a line feed moves down a row (keeping the column), a
// carriage return goes back to column 1, backspace one column left, and a
// line past the right edge wraps. A wrap by the very last character leaves
// the cursor at the start of a row the dash line can take.
struct ContextLayout {
  int rows = 1;
  bool endsWrapped = false;
};

ContextLayout LayOut(const Text& context) {
  ContextLayout l;
  int col = 1;
  for (int i = 1; i <= context.size(); ++i) {
    uint8_t b = context.At(i);
    l.endsWrapped = false;
    switch (b) {
      case 7: break;
      case 8: if (col > 1) --col; break;
      case 10: ++l.rows; break;
      case 13: col = 1; break;
      default:
        if (++col > plat::kCols) {
          col = 1;
          ++l.rows;
          l.endsWrapped = true;
        }
    }
  }
  if (l.endsWrapped) --l.rows;
  return l;
}

}  // namespace

void ShowHaltScreen(uint16_t code, const Text& context) {
  const Text message = ErrorText(code);
  if (HaltReporter) HaltReporter(code, message, context);

  // Bell and line end wherever the cursor is, in whatever window is current.
  plat::Write("\x07");
  plat::WriteLn();

  // The box grows by every row the context takes, line feeds and wrapped
  // lines alike, but never beyond the screen.
  ContextLayout layout = LayOut(context);
  int lines = layout.rows;
  int boxBottom = lines + 5;
  if (boxBottom > plat::kRows) boxBottom = plat::kRows;

  plat::SetWindow(1, 1, plat::kCols, boxBottom);
  plat::SetTextAttr(kHaltAttr);
  plat::ClrScr();

  plat::WriteLn();
  plat::WriteLn("Program halted.");
  plat::WriteLn(HaltErrorLine(code, message).view());
  plat::Write(context.view());
  if (!layout.endsWrapped) plat::WriteLn();
  // The 80th dash fills the row and wraps, so the box ends with an empty row.
  plat::Write(Replicate('-', plat::kCols).view());

  plat::SetWindow(1, 1, plat::kCols, plat::kRows);
  int cursorRow = lines + 6;
  if (cursorRow > plat::kRows) cursorRow = plat::kRows;
  plat::GotoXY(1, cursorRow);

  // Exit codes are one byte: 1101 ends the process with 77.
  plat::Halt(code & 0xFF);
}

Text HaltErrorLine(uint16_t code, const Text& message) {
  return "Error # " + NumToStr(code, 3) + " (" + message + ")";
}

std::string HaltContextText(std::string_view context, std::string_view lineBreak) {
  std::string text;
  std::string_view rest = context;
  for (size_t end; (end = rest.find("\n\r")) != std::string_view::npos; rest.remove_prefix(end + 2)) {
    text += plat::EscapeControls(rest.substr(0, end));
    text += lineBreak;
  }
  return text + plat::EscapeControls(rest);
}
