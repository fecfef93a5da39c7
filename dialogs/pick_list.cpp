// The file pick list: the option words after a mask, the window fitted to the
// files found, the "No Files" box, and PickItems, the engine run that any
// numbered list can use.
#include "dialogs/pick_list.h"

#include "dialogs/file_list.h"
#include "base/text_helpers.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/country_text.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/draw_box.h"
#include "screen/video.h"
#include "screen/window_stack.h"

namespace {

constexpr int kSeedMax = 79;  // the characters of a "SEED=" name

bool noExtension = false;
Text extensionPart;  // the mask from its first "." on, given back with NOEXTENSION
SavedRect noFilesSaved;  // the screen under the "No Files" box

int PickInnerWidth() { return PickWindow.right - PickWindow.left - 1; }

// A name without its extension: the text before its last "." (a leading dot
// does not start an extension), so names with several dots keep their stem.
Text NameStem(const Text& name) {
  for (int i = name.size(); i > 1; --i)
    if (name.At(i) == '.') return name.Copy(1, i - 1);
  return name;
}

Text ListedName(const Text& name) { return noExtension ? NameStem(name) : name; }

Text FileItemText(int32_t& item) {
  Text name = ListedName(FileShownName(item));
  return " " + name + Space(PickInnerWidth() - name.size()) + " ";
}

void ApplyOptions(const Text& options, uint8_t& attrMask) {
  noExtension = options.Pos(Text("NOEXTENSION")) > 0;
  if (options.Pos(Text("READONLY")) > 0) attrMask |= 0x01;
  if (options.Pos(Text("HIDDEN")) > 0) attrMask |= 0x02;
  if (options.Pos(Text("DIRECTORY")) > 0) attrMask |= 0x10;
  if (options.Pos(Text("SYSTEM")) > 0) attrMask |= 0x04;
  if (options.Pos(Text("ANYFILE")) > 0) attrMask = 0x3F;
  NormalFiles = options.Pos(Text("NORMAL")) > 0;
  int p = options.Pos(Text("SEED="));
  if (p > 0) {
    SeedName = LTrim(options.Copy(p + 5, Text::kMax));
    int blank = SeedName.Pos(uint8_t(' '));
    if (blank > 0) SeedName.Cut(blank - 1);
    SeedName.Cut(kSeedMax);
  } else {
    SeedName = Text();
  }
}

// The directory part ends at the last separator; "/" counts as well as "\".
int LastSeparator(const Text& mask) {
  for (int i = mask.size(); i >= 1; --i)
    if (mask.At(i) == '\\' || mask.At(i) == '/') return i;
  return 0;
}

// Fits the window to the files: one inner row per file when they all fit,
// inner width 14 (10 without extensions), which shows a blank and 12 (8)
// characters; wider, up to the screen's edge, when a name is longer, so
// every name is seen whole.
void FitWindow() {
  ListWindow& w = PickWindow;
  int rows = w.bottom - w.top - 1;
  if (rows >= FileCount && FileCount > 0) w.bottom = uint8_t(w.top + FileCount + 1);
  uint8_t oldRight = w.right;
  int inner = noExtension ? 10 : 14;
  for (int32_t i = 1; i <= FileCount; ++i) {
    int needed = ListedName(FileShownName(i)).size() + 2;  // a blank before, one after
    if (needed > inner) inner = needed;
  }
  int right = w.left + inner + 1;
  w.right = uint8_t(right > kLastColumn ? kLastColumn : right);
  if (w.title.size() > PickInnerWidth() && oldRight > w.right) w.right = oldRight;
  w.textWidth = int16_t(PickInnerWidth());
}

// Nothing matched: a small box that only Esc dismisses.
void NoFilesBox() {
  const ListWindow& w = PickWindow;
  int left = w.left + 1, top = w.top + 1, bottom = w.bottom + 1;
  int saveRight = left + 13, saveBottom = bottom < top + 2 ? top + 2 : bottom;
  if (w.frameStyle & frame::kShadow) {
    saveRight = left + 15;
    saveBottom += 1;
  }
  if (saveRight > plat::kCols) saveRight = plat::kCols;
  if (saveBottom > ScreenHeight()) saveBottom = ScreenHeight();
  SavedRect& saved = noFilesSaved;
  SaveRect(saved, uint8_t(left), uint8_t(top), uint8_t(saveRight), uint8_t(saveBottom));

  {
    plat::ConsoleWindow win = plat::GetWindow();
    int cursorX = plat::WhereX(), cursorY = plat::WhereY();
    const RowFirstGuard columnFirst(false);
    plat::SetWindow(1, 1, plat::kCols, ScreenHeight());
    PushColors();
    SetColors(w.fg, w.bg, w.barFg, w.barBg);
    DrawBox(uint8_t(left), uint8_t(top), uint8_t(left + 13), uint8_t(top + 2), w.frameStyle,
            Text("Press <Esc>"));
    SayAt(uint8_t(left + 1), uint8_t(top + 1), Text("No Files"));
    plat::SetWindow(win.left, win.top, win.right, win.bottom);
    PopColors();
    plat::GotoXY(cursorX, cursorY);
  }

  for (;;) {
    if (ListKeyHook) ListKeyHook();
    uint8_t key = GetKey();
    if (key == keys::kEsc) break;
    if (key == keys::kExtended) GetKey();  // the scan code of an extended key
  }
  RestoreRect(saved);
}

}  // namespace

void InitPickList() {
  FreeFileList();
  if (noFilesSaved.buffer) plat::FreeMem(noFilesSaved.buffer, noFilesSaved.size);
  noFilesSaved = SavedRect();
  noExtension = false;
  NormalFiles = false;
  SeedName = Text();
  SeedIndex = 1;
}

void SetPickWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                   const Text& title) {
  SetListWindow(PickWindow, left, top, right, bottom, frameStyle, title, 0);
}

void SetPickColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg) {
  PickWindow.fg = fg;
  PickWindow.bg = bg;
  PickWindow.barFg = barFg;
  PickWindow.barBg = barBg;
}

namespace {

// A mask and its option words, read the way PickFile reads them.
struct PickRequest {
  Text directory, mask;
  uint8_t attrMask = 0;
};

PickRequest ReadRequest(const Text& maskAndOptions) {
  noExtension = false;
  Text request = Upper(LTrim(Trim(maskAndOptions)));
  PickRequest r;
  r.mask = request;
  int blank = request.Pos(uint8_t(' '));
  if (blank > 0) {
    r.mask = request.Copy(1, blank - 1);
    ApplyOptions(request.Copy(blank + 1, Text::kMax), r.attrMask);
  }
  int sep = LastSeparator(r.mask);
  if (sep > 0) {
    r.directory = r.mask.Copy(1, sep);
    r.mask = r.mask.Copy(sep + 1, Text::kMax);
  }
  int dot = r.mask.Pos(uint8_t('.'));
  extensionPart = dot > 0 ? r.mask.Copy(dot, Text::kMax) : Text();
  return r;
}

}  // namespace

bool PickFileFindsAny(const Text& maskAndOptions) {
  const PickRequest r = ReadRequest(maskAndOptions);
  ScanFiles(r.directory, r.mask, r.attrMask);
  const bool any = FileCount > 0;
  FreeFileList();
  return any;
}

Text PickFile(const Text& maskAndOptions) {
  List.window = &PickWindow;
  List.tagList = false;
  const PickRequest r = ReadRequest(maskAndOptions);
  const Text& directory = r.directory;
  ScanFiles(directory, r.mask, r.attrMask);
  SortFileList();

  ListWindow& w = PickWindow;
  uint8_t oldBottom = w.bottom, oldRight = w.right;
  int16_t oldTextWidth = w.textWidth;
  FitWindow();

  int32_t chosen = 0;
  if (FileCount == 0)
    NoFilesBox();
  else
    chosen = PickItems(FileItemText, 1, FileCount, SeedIndex);

  w.bottom = oldBottom;
  w.right = oldRight;
  w.textWidth = oldTextWidth;

  // The whole stored name, blanks and all, so the chosen file is the one
  // that opens.
  Text result;
  if (chosen > 0 && chosen <= FileCount) {
    result = directory + ListedName(FileName(chosen));
    if (noExtension) result += extensionPart;
  }
  FreeFileList();
  return result;
}

int32_t PickItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start) {
  ListCaller caller = BeginListRun(PickWindow, false, itemText, first, last, start);
  int32_t result = -3;
  if (ListSaveScreen()) {
    uint8_t command = ListRunLoop(nullptr);
    result = command == keys::kEnter ? List.current : 0;
    ListRestoreScreen();
  }
  EndListRun(caller);
  return result;
}
