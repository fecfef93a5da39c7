// The title screen and the instruction screen of the field chooser.
#include "app/screens.h"

#include <string>

#include "base/text_helpers.h"
#include "platform/pc.h"

namespace {

// The maker's identification lines, centred on the 80-column screen. The
// table holds the texts themselves, so it stays in read-only memory.
constexpr char kMakerLines[5][48] = {
    "dBASE table to merge file converter",
    ("Version " KARVELO_VERSION),
    "Copyright (c) the KARVELO developers",
    "Builds DEFAULT.REC from the fields you choose",
    "Free software for Linux text terminals",
};

void Line(const Text& t) { plat::WriteLn(t.view()); }

void MakerLine(int i) {
  Text t = kMakerLines[i];
  Line(Space((plat::kCols - t.size()) / 2) + t);
}

void NameLine() { Line(Space(34) + "KARVELO"); }

}  // namespace

void ShowTitleScreen() {
  plat::ClrScr();
  NameLine();
  for (int i = 0; i < 5; ++i) MakerLine(i);
  Line("");
  Line("");
  Line(Space(20) + "Move the bar to the file you wish to use to build ");
  Line(Space(25) + "SPRINT'S DEFAULT.REC file for merging ");
  Line(Space(23) + "into a SPRINT LETTER FILE.  When done use ");
  Line(Space(25) + "the <ENTER> key to go to the next step.");
  Line("");
}

void ShowFieldInstructions() {
  plat::ClrScr();
  NameLine();
  MakerLine(0);
  MakerLine(1);
  Line("");
  // 80 characters: the cursor wraps to row 6 and the line end moves it to row 7.
  Line(Space(15) + "Mark the fields you wish to transfer to SPRINT with the Spacebar.");
  Line(Space(15) + "When done use the <ENTER> key to go to the next step.");
  Line("");
}
