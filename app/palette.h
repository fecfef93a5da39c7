#pragma once
// The program's colours and frames by the role they play on each screen.
// The colours are set only on a colour display; a monochrome display keeps
// the colours in force at the start.
#include <cstdint>

#include "dialogs/gauge.h"
#include "dialogs/message.h"
#include "dialogs/pick_list.h"
#include "dialogs/tag_list.h"
#include "screen/colors.h"

// The standard and enhanced colours of a screen (SetColors).
struct ScreenColors {
  ColorPair standard, enhanced;
};
// A list's items and its bar (SetTagColors, SetPickColors).
struct ListColors {
  ColorPair items, bar;
};
// A message box's frame and its text (SetMessageColors).
struct BoxColors {
  ColorPair frame, text;
};
// A gauge's frame and its bar (SetGaugeColors).
struct GaugeColors {
  ColorPair frame, bar;
};

// The run, from the title screen on: every screen, the tag and pick lists,
// and the message boxes of notes and questions.
inline constexpr ScreenColors kRunScreen = {.standard = {color::kWhite, color::kBlue},
                                            .enhanced = {color::kBlack, color::kLightGrey}};
inline constexpr ListColors kRunLists = {.items = {color::kWhite, color::kGreen},
                                         .bar = {color::kBlack, color::kLightGrey}};
inline constexpr BoxColors kNoteBox = {.frame = {color::kWhite, color::kGreen},
                                       .text = {color::kWhite, color::kGreen}};
// The existing DEFAULT.REC: its warning and the naming errors.
inline constexpr BoxColors kWarningBox = {.frame = {color::kWhite, color::kRed},
                                          .text = {color::kWhite, color::kRed}};
// The JOB PROGRESS window and its gauge.
inline constexpr ScreenColors kProgressWindow = {.standard = {color::kBlack, color::kRed},
                                                 .enhanced = {color::kBlack, color::kLightGrey}};
inline constexpr GaugeColors kProgressGauge = {.frame = {color::kWhite, color::kBlue},
                                               .bar = {color::kYellow, color::kGreen}};
// The exit routine: the plain colours of a terminal again; its standard
// pair is also the text attribute on a monochrome display.
inline constexpr ScreenColors kExitScreen = {.standard = {color::kLightGrey, color::kBlack},
                                             .enhanced = {color::kBlack, color::kLightGrey}};

// Frames: the list of tables (" Databases "), the list of fields, the
// framed boxes and the warning, the notes and errors, the gauge.
inline constexpr uint8_t kTableListFrame = frame::kBlock | frame::kExplode;
inline constexpr uint8_t kFieldListFrame = frame::kDouble | frame::kExplode;
inline constexpr uint8_t kDialogFrame = frame::kDouble | frame::kExplode | frame::kShadow;
inline constexpr uint8_t kNoteFrame = frame::kSingle | frame::kExplode | frame::kShadow;
inline constexpr uint8_t kGaugeFrame = frame::kSingle;

inline void SetColors(const ScreenColors& c) {
  SetColors(c.standard.fg, c.standard.bg, c.enhanced.fg, c.enhanced.bg);
}
inline void SetTagColors(TagList& list, const ListColors& c) {
  list.SetTagColors(c.items.fg, c.items.bg, c.bar.fg, c.bar.bg);
}
inline void SetPickColors(PickList& list, const ListColors& c) {
  list.SetPickColors(c.items.fg, c.items.bg, c.bar.fg, c.bar.bg);
}
inline void SetMessageColors(MessageBoxes& boxes, const BoxColors& c) {
  boxes.SetMessageColors(c.frame.fg, c.frame.bg, c.text.fg, c.text.bg);
}
inline void SetGaugeColors(Gauge& gauge, const GaugeColors& c) {
  gauge.SetGaugeColors(c.frame.fg, c.frame.bg, c.bar.fg, c.bar.bg);
}
