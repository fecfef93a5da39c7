// The message box: a framed box of ";"-separated lines in the middle columns,
// waiting for one key of a key set, or left open for a no-wait note.
#include "dialogs/message.h"

#include "base/text_helpers.h"
#include "platform/pc.h"
#include "runtime/country_text.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/draw_box.h"
#include "screen/video.h"
#include "screen/window_stack.h"

namespace {

constexpr int kMaxLine = 76;

// Removes "CENTERTEXT" and "TIMEOUT=n " from the text (first occurrence of
// each, found without regard to case).
MessageOptions TakeOptions(Text& t) {
  MessageOptions o;
  int p = Upper(t).Pos(Text("CENTERTEXT"));
  if (p > 0) {
    o.centre = true;
    t.Delete(p, 10);
  }
  p = Upper(t).Pos(Text("TIMEOUT="));
  if (p > 0) {
    o.timeout = true;
    Text piece = t.Copy(p + 8, Text::kMax) + " ";
    piece.Cut(6);
    int blank = piece.Pos(uint8_t(' '));
    if (blank > 0)
      piece.Cut(blank);
    else
      piece = Text();
    o.seconds = StrToInt(piece);
    t.Delete(p, 8 + piece.size());
  }
  return o;
}

// Waits for a key, or for the deadline when there is one; extended keys count
// as character 0. Without a deadline this is a plain blocking read.
uint8_t WaitKey(bool timed, int64_t deadline) {
  if (timed) {
    while (!KeyAvailable()) {
      if (int64_t(plat::TickCount()) > deadline) return 0;
      plat::DelayMs(10);
    }
  }
  uint8_t key = GetKey();
  if (key == keys::kExtended) GetKey();
  return key;
}

}  // namespace

// Draws the box of `text` and waits as `keys` and the options say.
uint8_t MessageBoxes::ShowMessage(const MessageOptions& opt, const Text& text, const Text& keys) {
  // A box left open by a no-wait call goes first.
  if (openCount_ > 0) {
    PopWindow();
    --openCount_;
  }
  if (text.empty()) return 0;

  const RowFirstGuard columnFirst(false);

  // Lines between the ";" marks.
  Text s = Text(";") + text + ";";
  int n = CharCount(';', s) - 1;
  int height = ScreenHeight();
  if (n > height - 2) n = height - 2;  // a box never taller than the screen
  if (n < 0) n = 0;
  auto lineAt = [&s](int i) {
    int from = NthCharPos(uint8_t(i), ';', s);
    int to = NthCharPos(uint8_t(i + 1), ';', s);
    Text line = s.Copy(from + 1, to - from - 1);
    return line.Cut(kMaxLine);
  };
  int w = 0;
  for (int i = 1; i <= n; ++i)
    if (lineAt(i).size() > w) w = lineAt(i).size();
  int left = (kMaxLine - w) / 2 + 3;

  int top = row_ == kCentredBoxRow ? (plat::kRows - (n + 4)) / 2 : row_;
  if (top < 1) top = 1;
  int bottom = top + n + 1;
  if (bottom > height) {
    top += height - bottom;
    bottom = height;
  }

  PushColors();
  SetColors(frameFg_, frameBg_, 0, 0);
  // The saved area takes in the shadow: two columns right, one row below.
  int saveRight = left + w + 3 > plat::kCols ? plat::kCols : left + w + 3;
  int saveBottom = bottom + 1 > height ? height : bottom + 1;
  PushWindow(uint8_t(left - 2), uint8_t(top), uint8_t(saveRight), uint8_t(saveBottom));
  DrawBox(uint8_t(left - 2), uint8_t(top), uint8_t(left + w + 1), uint8_t(bottom), frame_, title_);

  int cursorX = plat::WhereX(), cursorY = plat::WhereY();
  MsgSaveCursor();
  MsgHideCursor();
  plat::ConsoleWindow win = plat::GetWindow();
  plat::SetWindow(1, 1, plat::kCols, plat::kRows);

  SetColors(textFg_, textBg_, 0, 0);
  for (int i = 1; i <= n; ++i) {
    Text body = lineAt(i);
    Text line;
    if (opt.centre || n == 1) line = Space((w - body.size()) / 2);
    line += body;
    SayAt(uint8_t(left), uint8_t(top + i), line);
  }
  plat::SetWindow(win.left, win.top, win.right, win.bottom);

  if (keys == NoWaitKey || keys == NoWaitHidden) {
    if (keys == NoWaitKey) MsgRestoreCursor();
    plat::GotoXY(cursorX, cursorY);
    PopColors();
    ++openCount_;
    return 0;
  }

  // 18.2 ticks a second; the product is formed in 16 bits as the BIOS-era
  // code did, which limits the time-out to 180 seconds.
  int64_t deadline = 0;
  if (opt.timeout) {
    int16_t tenths = int16_t(opt.seconds * 182);
    deadline = int64_t(plat::TickCount()) + tenths / 10;
  }

  Text keySet = Upper(keys);
  uint8_t key = 0;
  for (;;) {
    key = WaitKey(opt.timeout, deadline);
    if (keys.empty() || keySet.Pos(UpCase(key)) > 0) break;
    if (opt.timeout && int64_t(plat::TickCount()) >= deadline) break;
  }

  uint8_t result = UpCase(key);
  MsgRestoreCursor();
  plat::GotoXY(cursorX, cursorY);
  PopColors();
  PopWindow();
  return result;
}

MessageBoxes::MessageBoxes() { MsgSaveCursor(); }

void MessageBoxes::SetMessageBox(uint8_t row, uint8_t frameStyle, const Text& title) {
  row_ = row;
  frame_ = frameStyle;
  title_ = title;
  title_.Cut(plat::kCols);
}

void MessageBoxes::SetMessageColors(uint8_t fFg, uint8_t fBg, uint8_t tFg, uint8_t tBg) {
  frameFg_ = fFg; frameBg_ = fBg; textFg_ = tFg; textBg_ = tBg;
}

uint16_t CursorShapeToSave() {
  uint16_t shape = plat::CursorShape();
  if (VideoMode() == kMonoVideoMode && shape == plat::kNormalCursor) shape = plat::kMonoNormalCursor;
  return shape;
}

void MessageBoxes::MsgSaveCursor() { savedCursorShape_ = CursorShapeToSave(); }

void MessageBoxes::MsgRestoreCursor() { plat::SetCursorShape(savedCursorShape_); }

void MsgHideCursor() { plat::SetCursorShape(plat::kHiddenCursor); }

void MessageBoxes::CloseMessage() {
  if (openCount_ > 0) {
    PopWindow();
    --openCount_;
  }
  MsgRestoreCursor();
}

uint8_t MessageBoxes::MessageBox(const Text& textArg, const Text& keys) {
  Text text = textArg;
  MessageOptions opt = TakeOptions(text);
  return ShowMessage(opt, text, keys);
}

uint8_t MessageBoxes::MessageBoxWith(const Text& optionsArg, const Text& text, const Text& keys) {
  Text options = optionsArg;
  return ShowMessage(TakeOptions(options), text, keys);
}
