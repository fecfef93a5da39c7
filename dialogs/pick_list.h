#pragma once
// The file pick list.
#include <cstdint>
#include "dialogs/list_engine.h"
#include "base/text.h"

// The pick list: its window and colours, kept between calls, and the
// options that stay from one call with options to the next (the "NORMAL"
// switch and the "SEED=" name).
class PickList {
 public:
  PickList();  // the start-up window; normal switch off, seed empty
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  void SetPickWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                     const Text& title);
  void SetPickColors(uint8_t fg, uint8_t bg, uint8_t barFg, uint8_t barBg);
  // `maskAndOptions`: a file mask ("*.DBF", "DATA/C*"), then any option words
  // after a blank. Returns the directory part followed by the chosen name
  // (whole, as stored, blanks kept); empty when nothing was chosen.
  Text PickFile(const Text& maskAndOptions);
  // Whether PickFile would list any file for `maskAndOptions`; shows nothing.
  bool PickFileFindsAny(const Text& maskAndOptions);
  // Runs the list over the items first..last of `itemText` from `start`:
  // the item chosen, 0 after Esc, -3 without memory to save the screen.
  int32_t PickItems(ItemTextFunc itemText, int32_t first, int32_t last, int32_t start);
  ListWindow& Window() { return window_; }

 private:
  struct Request;
  Request ReadRequest(const Text& maskAndOptions);
  void ApplyOptions(const Text& options, Request& r);

  ListWindow window_;
  bool normalFiles_ = false;
  Text seedName_;
};
