#pragma once
// Shared helpers of the screen and dialog tests: the start of a fresh
// headless screen, and the texts and checks their pictures are made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "entry/data_entry_init.h"
#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "screen/activity.h"
#include "screen/colors.h"
#include "screen/direct.h"
#include "screen/video.h"
#include "screen/window_stack.h"

namespace screentest {

// A fresh headless screen under the dialogs: errors, keyboard, colours,
// direct screen, the activity indicator (off) and an empty window stack, in
// the order the program starts them. The dialogs themselves are objects the
// tests make.
inline void StartDialogScreen() {
  plat::HeadlessReset();
  InitErrors();
  InitKeyboard();
  InitActivity();
  InitColors();
  InitDirectScreen();
  FreeWindowStack();
  InitWindows();
}

// A fresh headless screen under the entry fields: errors, keyboard and the
// data-entry start-up (colours, direct screen, cursor shapes).
inline void StartEntryScreen() {
  plat::HeadlessReset();
  InitErrors();
  InitKeyboard();
  InitDataEntry();
}

// `s` starting in screen column `col`.
inline std::string At(int col, const std::string& s) { return std::string(size_t(col - 1), ' ') + s; }

// `s` `n` times over.
inline std::string Rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// An attribute as two hex digits, the way plat::AttrRow shows it.
inline std::string Hex(uint8_t a) {
  static const char* d = "0123456789ABCDEF";
  return {d[a >> 4], d[a & 15]};
}

// An attribute row from runs of (count, attribute), the rest in `rest`.
inline std::string Attrs(std::initializer_list<std::pair<int, uint8_t>> runs, uint8_t rest = 0x07) {
  std::string s;
  for (auto [n, a] : runs)
    for (int i = 0; i < n; ++i) s += Hex(a);
  while (s.size() < 160) s += Hex(rest);
  return s;
}

// Screen rows top, top+1, ... show `rows`.
inline void ExpectRows(int top, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(plat::ScreenRow(top + int(i)), rows[i]) << "row " << top + int(i);
}

// The 25 rows of the screen, characters as stored and attributes.
struct Snapshot {
  std::vector<std::string> text, attrs;
  bool operator==(const Snapshot&) const = default;
};
inline Snapshot Take() {
  Snapshot s;
  for (int r = 1; r <= 25; ++r) {
    s.text.push_back(plat::ScreenRowRaw(r));
    s.attrs.push_back(plat::AttrRow(r));
  }
  return s;
}

}  // namespace screentest
