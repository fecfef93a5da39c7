// The item tag list: Space marks and unmarks items, Enter finishes, Esc
// abandons; the tagged item numbers are then taken in tagging order.
#include "dialogs/tag_list.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "runtime/keys.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/video.h"

namespace {

// The heap budget counts each tag as the number and the two links of a
// doubly linked list's node.
constexpr size_t kTagEntryBytes = 24;

}  // namespace

TagList::TagList() { window_.textWidth = 18; }

void TagList::AddTag(ListEngine& list) {
  if (plat::MaxAvail() < kTagEntryBytes) {
    RaiseError(err::kInsufficientMemory, Text("[TagItems]"));
  }
  plat::TakeMem(kTagEntryBytes);
  tags_.push_back(list.current);
  list.ListMarkCell(list.current, kTagMark);
}

void TagList::RemoveTag(int32_t item, ListEngine* list) {
  auto e = std::find(tags_.begin(), tags_.end(), item);
  if (e == tags_.end()) return;
  tags_.erase(e);
  plat::GiveBackMem(kTagEntryBytes);
  if (list) list->ListMarkCell(list->current, ' ');
}

void TagList::ToggleTag(ListEngine& list) {
  int32_t item = list.current;
  if (IsTagged(item))
    RemoveTag(item, &list);
  else
    AddTag(list);
  list.ListDown();
}

void TagList::SetTagWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                           const Text& title) {
  SetListWindow(window_, left, top, right, bottom, frameStyle, title, -1);
}

void TagList::SetTagColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg) {
  window_.fg = fg;
  window_.bg = bg;
  window_.barFg = barFg;
  window_.barBg = barBg;
}

bool TagList::IsTagged(int32_t item) const { return std::find(tags_.begin(), tags_.end(), item) != tags_.end(); }

void TagList::ClearTags() {
  plat::GiveBackMem(tags_.size() * kTagEntryBytes);
  tags_.clear();
}

int16_t TagList::TagItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start) {
  ListEngine list(window_, true, std::move(itemText), first, last, start);
  list.marked = [this](int32_t item) { return IsTagged(item); };
  int16_t result = 0;

  // Marks show in the normal colours when no select colour is set.
  uint8_t oldSelect = Colors.SelectAttr;
  if (Colors.SelectAttr == 0) SetSelectColor(list.fg, list.bg);

  bool saved = list.ListSaveScreen();
  if (saved) {
    if (!tags_.empty()) ClearTags();
    uint8_t command = list.ListRunLoop([this, &list] { ToggleTag(list); });
    if (command == keys::kEsc) ClearTags();
    if (command == keys::kEnter && TagCount() == 0) ToggleTag(list);
    result = TagCount();
  }
  Colors.SelectAttr = oldSelect;

  if (saved) list.ListRestoreScreen();
  return result;
}

int32_t TagList::NextTagged() {
  if (tags_.empty()) return 0;
  int32_t item = tags_.front();
  RemoveTag(item, nullptr);
  return item;
}

std::vector<int32_t> TagList::TaggedItems() {
  std::vector<int32_t> items;
  while (!tags_.empty()) items.push_back(NextTagged());
  return items;
}
