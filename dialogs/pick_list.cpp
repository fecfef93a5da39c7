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

// A mask and its option words, read the way PickFile reads them.
struct PickList::Request {
  Text directory, mask;
  uint8_t attrMask = 0;
  bool noExtension = false;
  Text extensionPart;  // the mask from its first "." on, given back with NOEXTENSION
};

namespace {

constexpr int kSeedMax = 79;  // the characters of a "SEED=" name

int InnerWidth(const ListWindow& w) { return w.right - w.left - 1; }

// A name without its extension: the text before its last "." (a leading dot
// does not start an extension), so names with several dots keep their stem.
Text NameStem(const Text& name) {
  for (int i = name.size(); i > 1; --i)
    if (name.At(i) == '.') return name.Copy(1, i - 1);
  return name;
}

Text ListedName(bool noExtension, const Text& name) { return noExtension ? NameStem(name) : name; }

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
void FitWindow(ListWindow& w, const FileList& files, bool noExtension) {
  const int32_t count = files.FileCount();
  int rows = w.bottom - w.top - 1;
  if (rows >= count && count > 0) w.bottom = uint8_t(w.top + count + 1);
  uint8_t oldRight = w.right;
  int inner = noExtension ? 10 : 14;
  for (int32_t i = 1; i <= count; ++i) {
    int needed = ListedName(noExtension, files.FileShownName(i)).size() + 2;  // a blank before, one after
    if (needed > inner) inner = needed;
  }
  int right = w.left + inner + 1;
  w.right = uint8_t(right > kLastColumn ? kLastColumn : right);
  if (w.title.size() > InnerWidth(w) && oldRight > w.right) w.right = oldRight;
  w.textWidth = int16_t(InnerWidth(w));
}

// Nothing matched: a small box that only Esc dismisses.
void NoFilesBox(const ListWindow& w) {
  int left = w.left + 1, top = w.top + 1, bottom = w.bottom + 1;
  int saveRight = left + 13, saveBottom = bottom < top + 2 ? top + 2 : bottom;
  if (w.frameStyle & frame::kShadow) {
    saveRight = left + 15;
    saveBottom += 1;
  }
  if (saveRight > plat::kCols) saveRight = plat::kCols;
  if (saveBottom > ScreenHeight()) saveBottom = ScreenHeight();
  SavedArea saved;
  SaveRect(saved.rect, uint8_t(left), uint8_t(top), uint8_t(saveRight), uint8_t(saveBottom));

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
    if (w.keyWait) w.keyWait();
    uint8_t key = GetKey();
    if (key == keys::kEsc) break;
    if (key == keys::kExtended) GetKey();  // the scan code of an extended key
  }
  RestoreRect(saved.rect);
}

}  // namespace

PickList::PickList() { window_.textWidth = 19; }

void PickList::SetPickWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                             const Text& title) {
  SetListWindow(window_, left, top, right, bottom, frameStyle, title, 0);
}

void PickList::SetPickColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg) {
  window_.fg = fg;
  window_.bg = bg;
  window_.barFg = barFg;
  window_.barBg = barBg;
}

void PickList::ApplyOptions(const Text& options, Request& r) {
  r.noExtension = options.Pos(Text("NOEXTENSION")) > 0;
  if (options.Pos(Text("READONLY")) > 0) r.attrMask |= 0x01;
  if (options.Pos(Text("HIDDEN")) > 0) r.attrMask |= 0x02;
  if (options.Pos(Text("DIRECTORY")) > 0) r.attrMask |= 0x10;
  if (options.Pos(Text("SYSTEM")) > 0) r.attrMask |= 0x04;
  if (options.Pos(Text("ANYFILE")) > 0) r.attrMask = 0x3F;
  normalFiles_ = options.Pos(Text("NORMAL")) > 0;
  int p = options.Pos(Text("SEED="));
  if (p > 0) {
    seedName_ = LTrim(options.Copy(p + 5, Text::kMax));
    int blank = seedName_.Pos(uint8_t(' '));
    if (blank > 0) seedName_.Cut(blank - 1);
    seedName_.Cut(kSeedMax);
  } else {
    seedName_ = Text();
  }
}

PickList::Request PickList::ReadRequest(const Text& maskAndOptions) {
  Text request = Upper(LTrim(Trim(maskAndOptions)));
  Request r;
  r.mask = request;
  int blank = request.Pos(uint8_t(' '));
  if (blank > 0) {
    r.mask = request.Copy(1, blank - 1);
    ApplyOptions(request.Copy(blank + 1, Text::kMax), r);
  }
  int sep = LastSeparator(r.mask);
  if (sep > 0) {
    r.directory = r.mask.Copy(1, sep);
    r.mask = r.mask.Copy(sep + 1, Text::kMax);
  }
  int dot = r.mask.Pos(uint8_t('.'));
  r.extensionPart = dot > 0 ? r.mask.Copy(dot, Text::kMax) : Text();
  return r;
}

bool PickList::PickFileFindsAny(const Text& maskAndOptions) {
  const Request r = ReadRequest(maskAndOptions);
  FileList files;
  files.ScanFiles(r.directory, r.mask, r.attrMask, normalFiles_);
  return files.FileCount() > 0;
}

Text PickList::PickFile(const Text& maskAndOptions) {
  const Request r = ReadRequest(maskAndOptions);
  FileList files;
  files.ScanFiles(r.directory, r.mask, r.attrMask, normalFiles_);
  const int32_t seedIndex = files.SortFileList(seedName_);

  ListWindow& w = window_;
  uint8_t oldBottom = w.bottom, oldRight = w.right;
  int16_t oldTextWidth = w.textWidth;
  FitWindow(w, files, r.noExtension);

  int32_t chosen = 0;
  if (files.FileCount() == 0) {
    NoFilesBox(w);
  } else {
    auto fileItemText = [&files, &w, &r](int32_t& item) {
      Text name = ListedName(r.noExtension, files.FileShownName(item));
      return " " + name + Space(InnerWidth(w) - name.size()) + " ";
    };
    chosen = PickItems(fileItemText, 1, files.FileCount(), seedIndex);
  }

  w.bottom = oldBottom;
  w.right = oldRight;
  w.textWidth = oldTextWidth;

  // The whole stored name, blanks and all, so the chosen file is the one
  // that opens.
  Text result;
  if (chosen > 0 && chosen <= files.FileCount()) {
    result = r.directory + ListedName(r.noExtension, files.FileName(chosen));
    if (r.noExtension) result += r.extensionPart;
  }
  return result;
}

int32_t PickList::PickItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start) {
  ListEngine list(window_, false, std::move(itemText), first, last, start);
  int32_t result = -3;
  if (list.ListSaveScreen()) {
    uint8_t command = list.ListRunLoop(nullptr);
    result = command == keys::kEnter ? list.current : 0;
    list.ListRestoreScreen();
  }
  return result;
}
