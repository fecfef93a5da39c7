#pragma once
// Where the program's screens put their boxes, lists and prompts, by the
// role they play on each screen, in screen terms (columns and rows from 1).
// Their colours and frames are in palette.h.
#include <cstdint>

#include "platform/pc.h"

struct ScreenRect {
  uint8_t left, top, right, bottom;
};
struct ScreenPoint {
  uint8_t column, row;
};

// The whole screen, as a window saves it.
inline constexpr ScreenRect kWholeScreen = {1, 1, plat::kCols, plat::kRows};
// The row of the one-line prompts (the viewer's pause) and of the cursor
// once DEFAULT.REC has been renamed.
inline constexpr uint8_t kPromptRow = plat::kRows;

// The list of tables (" Databases "); the pick list fits it to the tables.
inline constexpr ScreenRect kTableList = {2, 5, 14, 15};

// The field list stands below and right of the cursor the instruction
// screen leaves, with this many columns from its left edge to its right.
inline constexpr int kFieldListIndent = 10;  // columns right of the cursor
inline constexpr int kFieldListDrop = 2;     // rows below it
inline constexpr int kFieldListWidth = 35;   // right column minus left column
inline constexpr int kFieldListTallRows = 10;
// Its bottom row: kFieldListTallRows below its top row when that row's
// number plus kFieldListTallRows is below the field count, otherwise a row
// for each field and two for the frame. The test compares a screen row with
// a count of fields, so 15 fields get a taller list than 30; the tag list
// cuts a bottom below the screen to its last row.
constexpr int FieldListBottom(int top, int fieldCount) {
  return top + kFieldListTallRows < fieldCount ? top + kFieldListTallRows : fieldCount + top + 2;
}

// The JOB PROGRESS window: the box, its gauge, and the activity indicator
// in it; once the window closes the indicator goes back to the top right
// corner for the rest of the run.
inline constexpr ScreenRect kProgressBox = {15, 10, 65, 21};
inline constexpr ScreenRect kProgressBar = {18, 14, 62, 18};
inline constexpr ScreenPoint kProgressActivity = {40, 16};
inline constexpr ScreenPoint kRestingActivity = {plat::kCols, 1};

// The existing DEFAULT.REC: the warning's row, the box of the rename form
// (also the box of its error about a name that exists), the rows of its
// note, of the notice that it is renaming and the new name's field.
inline constexpr uint8_t kWarningRow = 14;
inline constexpr ScreenRect kRenameBox = {10, 6, 70, 20};
inline constexpr uint8_t kRenameNoteRow = 7;
inline constexpr uint8_t kRenamingRow = 9;
inline constexpr ScreenPoint kNewNameField = {12, 18};
