#pragma once
// The item tag list.
#include <cstdint>
#include <vector>
#include "dialogs/list_engine.h"
#include "base/text.h"

// The tag list: its window and colours, kept between runs, and the tag set
// a run builds, in tagging order, which stays after an Enter until taken
// with NextTagged (or TaggedItems), emptied by Esc or the next run. The heap
// budget counts each tag; the object gives them back when it ends.
class TagList {
 public:
  TagList();  // the start-up window, an empty tag set
  TagList(const TagList&) = delete;
  TagList& operator=(const TagList&) = delete;
  ~TagList() { ClearTags(); }

  void SetTagWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                    const Text& title);
  void SetTagColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg);
  // Runs the list over the items first..last of `itemText` from `start`:
  // the number of items tagged, 0 after Esc or without memory to save the
  // screen under the list.
  int16_t TagItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start);
  // The oldest tag, taken out of the set; 0 when none is left.
  int32_t NextTagged();
  // Every tag left, oldest first, taken out of the set.
  std::vector<int32_t> TaggedItems();
  void ClearTags();
  bool IsTagged(int32_t item) const;
  int16_t TagCount() const { return int16_t(tags_.size()); }
  ListWindow& Window() { return window_; }

 private:
  void AddTag(ListEngine& list);
  // Takes `item` out of the set; while a run shows it (`list`), its mark
  // is blanked too.
  void RemoveTag(int32_t item, ListEngine* list);
  void ToggleTag(ListEngine& list);

  ListWindow window_;
  std::vector<int32_t> tags_;  // item numbers in tagging order, oldest first
};
