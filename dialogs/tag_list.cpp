// The item tag list: Space marks and unmarks items, Enter finishes, Esc
// abandons; the tagged item numbers are then taken in tagging order.
#include "dialogs/tag_list.h"

#include <algorithm>
#include <vector>

#include "dialogs/file_list.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/video.h"

int16_t TagCount = 0;

namespace {

// The tagged item numbers in tagging order, oldest first. The heap budget
// counts each as the number and the two links of a doubly linked list's node.
std::vector<int32_t> tags;
constexpr size_t kTagEntryBytes = 24;
bool eraseMarks = false;

// The mark column of the current item's row, in the mark colours.
void WriteMarkCell(uint8_t ch) { ListMarkCell(List.current, ch); }

void AddTag() {
  if (plat::MaxAvail() < kTagEntryBytes) {
    RaiseError(err::kInsufficientMemory, Text("[TagItems]"));
  }
  plat::TakeMem(kTagEntryBytes);
  tags.push_back(List.current);
  WriteMarkCell(kTagMark);
  ++TagCount;
}

void RemoveTag(int32_t item) {
  auto e = std::find(tags.begin(), tags.end(), item);
  if (e == tags.end()) return;
  tags.erase(e);
  plat::GiveBackMem(kTagEntryBytes);
  if (eraseMarks) WriteMarkCell(' ');
  --TagCount;
}

void ToggleTag() {
  int32_t item = List.current;
  if (IsTagged(item))
    RemoveTag(item);
  else
    AddTag();
  ListDown();
}

}  // namespace

void InitTagList() {
  ClearTags();
  eraseMarks = false;
}

void SetTagWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                  const Text& title) {
  SetListWindow(TagWindow, left, top, right, bottom, frameStyle, title, -1);
}

void SetTagColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg) {
  TagWindow.fg = fg;
  TagWindow.bg = bg;
  TagWindow.barFg = barFg;
  TagWindow.barBg = barBg;
}

bool IsTagged(int32_t item) { return std::find(tags.begin(), tags.end(), item) != tags.end(); }

void ClearTags() {
  plat::GiveBackMem(tags.size() * kTagEntryBytes);
  tags.clear();
  TagCount = 0;
  FreeFileList();
}

int16_t TagItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start) {
  ListCaller caller = BeginListRun(TagWindow, true, itemText, first, last, start);
  List.marked = IsTagged;
  int16_t result = 0;

  // Marks show in the normal colours when no select colour is set.
  uint8_t oldSelect = Colors.SelectAttr;
  if (Colors.SelectAttr == 0) SetSelectColor(List.fg, List.bg);

  bool saved = ListSaveScreen();
  if (saved) {
    if (!tags.empty()) ClearTags();
    eraseMarks = true;
    uint8_t command = ListRunLoop(ToggleTag);
    if (command == keys::kEsc) ClearTags();
    if (command == keys::kEnter && TagCount == 0) ToggleTag();
    result = TagCount;
  }
  Colors.SelectAttr = oldSelect;

  if (saved) ListRestoreScreen();
  EndListRun(caller);
  return result;
}

int32_t NextTagged() {
  if (tags.empty()) return 0;
  int32_t item = tags.front();
  List.current = item;
  eraseMarks = false;
  RemoveTag(item);
  return item;
}
