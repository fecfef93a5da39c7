// EditGet: the line editor of one registered character field.
#include "entry/line_editor.h"

#include "entry/get_table.h"
#include "entry/prompt.h"
#include "base/text_helpers.h"
#include "platform/pc.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "screen/colors.h"
#include "screen/direct.h"

namespace {

// Editing commands after translation of the PC keys: the control codes of
// the WordStar keys, which the cursor and editing keys become, and three
// codes of their own for End, PgDn and PgUp.
enum : uint8_t {
  kBackspace = keys::kBackspace, kLeft = keys::Ctrl('S'), kRight = keys::Ctrl('D'),
  kUp = keys::Ctrl('E'), kDown = keys::Ctrl('X'), kEnter = keys::kEnter, kCtrlJ = keys::kCtrlEnter,
  kHome = keys::Ctrl('K'), kEnd = 0xF0, kPrevWord = keys::Ctrl('A'), kNextWord = keys::Ctrl('F'),
  kDel = keys::Ctrl('G'), kDelWord = keys::Ctrl('T'), kDelToEnd = keys::Ctrl('Y'),
  kIns = keys::Ctrl('V'), kUndo = keys::Ctrl('U'), kFirstField = keys::Ctrl('R'),
  kLastField = keys::Ctrl('C'), kCtrlEnd = keys::Ctrl('W'), kPgDn = 0xF1, kPgUp = 0xF2,
  kQuit = keys::Ctrl('Q'), kEsc = keys::kEsc, kCtrlRight = keys::Ctrl('B'),
  kCtrlLeft = keys::Ctrl('Z'), kCtrlHome = keys::Ctrl('L'), kIgnored = 0x00,
};

uint8_t TranslateScan(uint8_t scan) {
  switch (scan) {
    case keys::kScanShiftTab: return kUp;
    case keys::kScanUp: return kUp;
    case keys::kScanDown: return kDown;
    case keys::kScanLeft: return kLeft;
    case keys::kScanRight: return kRight;
    case keys::kScanHome: return kHome;
    case keys::kScanEnd: return kEnd;
    case keys::kScanPgUp: return kPgUp;
    case keys::kScanPgDn: return kPgDn;
    case keys::kScanIns: return kIns;
    case keys::kScanDel: return kDel;
    case keys::kScanCtrlEnd: return kCtrlEnd;
    case keys::kScanCtrlLeft: return kCtrlLeft;
    case keys::kScanCtrlRight: return kCtrlRight;
    case keys::kScanCtrlHome: return kCtrlHome;
    default: return kIgnored;  // function keys and every other scan code
  }
}

uint8_t ReadCommand() {
  uint8_t key = GetKey();
  if (key == keys::kTab) return kDown;
  if (key == keys::kExtended) return TranslateScan(GetKey());
  return key;
}

bool IsWordChar(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA7);
}

// The edit state of the field being edited. Buffer positions count from 1.
struct Edit {
  GetRecord* g = nullptr;
  Text buf;
  int width = 0;
  int cursor = 0;  // window-relative column; may lie outside the field
  uint8_t attr = 0;

  int Pos() const { return cursor - g->dataColumn + 1; }
  uint8_t At(int p) const { return buf[p - 1]; }
  void Set(int p, uint8_t c) { buf[p - 1] = c; }
};

void LoadBuffer(Edit& e) {
  e.buf = e.g->variable ? *e.g->variable : Text();
  e.buf.Cut(e.width);
  while (e.buf.size() < e.width) e.buf += ' ';
}

void ShowBuffer(const Edit& e) {
  // Screen memory runs on from one row to the next, so a field that passes
  // column 80 needs no split here.
  PutStrAttr(e.buf, AbsRow(e.g->row), AbsColumn(e.g->dataColumn), e.attr);
  RefreshShadow();
}

// The hardware cursor at a field column; columns past 80 lie on the rows below.
void PlaceCursor(const Edit& e) {
  int c = e.cursor < 1 ? 1 : e.cursor;
  plat::GotoXY((c - 1) % plat::kCols + 1, e.g->row + (c - 1) / plat::kCols);
}

// Deletes the character at position p: the rest moves one left and a blank
// enters at the end. Returns whether the buffer changed.
bool DeleteAt(Edit& e, int p) {
  bool changed = false;
  for (int i = p; i <= e.width; ++i) {
    uint8_t next = i < e.width ? e.At(i + 1) : uint8_t(' ');
    if (e.At(i) != next) changed = true;
    e.Set(i, next);
  }
  return changed;
}

void NextWord(Edit& e) {
  int p = e.Pos();
  if (p >= e.width) return;
  while (p < e.width && e.At(p) != ' ') ++p;
  while (p < e.width && e.At(p) == ' ') ++p;
  if (e.At(p) == ' ') {  // no further word: back to the last non-blank
    while (p > 1 && e.At(p) == ' ') --p;
  }
  e.cursor = e.g->dataColumn + p - 1;
}

void PrevWord(Edit& e) {
  int p = e.Pos();
  if (p <= 1) return;
  while (p > 1 && e.At(p) != ' ') --p;
  while (p > 1 && e.At(p) == ' ') --p;
  while (p > 1 && e.At(p) != ' ') --p;
  if (e.At(p) == ' ') ++p;
  e.cursor = e.g->dataColumn + p - 1;
}

void DeleteWord(Edit& e) {
  int p = e.Pos();
  if (e.At(p) == ' ') {
    while (e.At(p) == ' ' && DeleteAt(e, p)) {}
  } else {
    while (DeleteAt(e, p) && IsWordChar(e.At(p))) {}
  }
}

void TypeChar(Edit& e, uint8_t c) {
  int p = e.Pos();
  if (InsertMode) {
    for (int i = e.width; i > p; --i) e.Set(i, e.At(i - 1));
  }
  e.Set(p, c);
  ShowBuffer(e);
  ++e.cursor;
}

}  // namespace

void EditGet(GetTable& gets, uint8_t index, int& fieldNumber) {
  Edit e;
  e.g = gets.GetField(index);
  if (!e.g) {
    fieldNumber = gets.GetCount() + 1;
    return;
  }
  const int count = gets.GetCount();
  const int first = e.g->dataColumn;
  const int last = e.g->endColumn;
  e.width = e.g->width;
  e.attr = Colors.SelectAttr != 0 ? Colors.SelectAttr : e.g->enhAttr;
  LoadBuffer(e);
  ShowBuffer(e);
  e.cursor = first;

  bool ending = false;
  while (e.cursor >= first && e.cursor <= last && !ending) {
    PlaceCursor(e);
    uint8_t cmd = ReadCommand();
    switch (cmd) {
      case kBackspace:
        if (e.cursor > first) {
          --e.cursor;
          DeleteAt(e, e.Pos());
          ShowBuffer(e);
        }
        break;
      case kLeft:
        --e.cursor;
        if (e.cursor < first && fieldNumber == 1) gets.SetGetExitCode(kGetBackedOut);
        break;
      case kRight: ++e.cursor; break;
      case kUp:
        e.cursor = first - 1;
        if (fieldNumber == 1) gets.SetGetExitCode(kGetBackedOut);
        break;
      case kDown:
      case kEnter:
      case kCtrlJ: e.cursor = last + 1; break;
      case kHome: e.cursor = first; break;
      case kEnd:
        e.cursor = last;
        while (e.cursor > first && e.At(e.Pos() - 1) == ' ') --e.cursor;
        break;
      case kPrevWord: PrevWord(e); break;
      case kNextWord: NextWord(e); break;
      case kDel:
        DeleteAt(e, e.Pos());
        ShowBuffer(e);
        break;
      case kDelWord:
        DeleteWord(e);
        ShowBuffer(e);
        break;
      case kDelToEnd:
        for (int p = e.Pos(); p <= e.width; ++p) e.Set(p, ' ');
        ShowBuffer(e);
        break;
      case kIns:
        InsertMode = !InsertMode;
        ShowCursor();
        break;
      case kUndo:
        LoadBuffer(e);
        ShowBuffer(e);
        e.cursor = first;
        break;
      case kFirstField:
        fieldNumber = 2;
        e.cursor = first - 1;
        break;
      case kLastField:
        fieldNumber = count - 1;
        e.cursor = last + 1;
        break;
      case kCtrlEnd:
        gets.SetGetExitCode(kGetCompleted);
        ending = true;
        break;
      case kPgDn:
        gets.SetGetExitCode(kGetPageDown);
        ending = true;
        break;
      case kPgUp:
        gets.SetGetExitCode(kGetBackedOut);
        ending = true;
        break;
      case kQuit:
        gets.SetGetExitCode(kGetQuit);
        ending = true;
        break;
      case kEsc:
        if (gets.EscapeEnabled()) {
          gets.SetGetExitCode(kGetEscaped);
          ending = true;
        }
        break;
      case kCtrlRight:
      case kCtrlLeft:
      case kCtrlHome:
      case kIgnored: break;
      default: TypeChar(e, cmd); break;
    }
  }

  // Store the buffer, whatever way the field was left.
  Text result = e.buf;
  if (e.g->trim != 0) result = LTrim(Trim(result));
  if (e.g->variable) *e.g->variable = result;
  if (ending) fieldNumber = count + 1;
  gets.ShowGet(index, true, false);
  if (fieldNumber >= 1 && fieldNumber <= count) {
    if (e.cursor > last) ++fieldNumber;
    else --fieldNumber;
  }
}
