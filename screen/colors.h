#pragma once
// The shared colour set, its stack, and the settings of framed boxes.
#include <cstdint>

// The sixteen colours of the PC text screen: any of them as a foreground,
// the first eight as a background.
namespace color {
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kGreen = 2;
inline constexpr uint8_t kCyan = 3;
inline constexpr uint8_t kRed = 4;
inline constexpr uint8_t kMagenta = 5;
inline constexpr uint8_t kBrown = 6;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kLightBlue = 9;
inline constexpr uint8_t kLightGreen = 10;
inline constexpr uint8_t kLightCyan = 11;
inline constexpr uint8_t kLightRed = 12;
inline constexpr uint8_t kLightMagenta = 13;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kWhite = 15;
}  // namespace color

// A foreground on a background, and the attribute byte it makes.
struct ColorPair {
  uint8_t fg, bg;
};
constexpr uint8_t AttrOf(ColorPair c) { return static_cast<uint8_t>(c.bg << 4 | c.fg); }

// Frame codes of DrawBox and the boxes of the dialogs: a style in bits 0 to
// 5, bit 6 to open the box from its centre, bit 7 for a shadow.
namespace frame {
inline constexpr uint8_t kBlank = 0;
inline constexpr uint8_t kSingle = 1;
inline constexpr uint8_t kDouble = 2;
inline constexpr uint8_t kBlock = 3;
inline constexpr uint8_t kDoubleSides = 4;  // double vertical lines, single horizontal
inline constexpr uint8_t kDoubleTop = 5;    // single vertical lines, double horizontal
inline constexpr uint8_t kStyleBits = 0x3F;
inline constexpr uint8_t kExplode = 0x40;
inline constexpr uint8_t kShadow = 0x80;
}  // namespace frame

struct ColorSet {
  uint8_t StdAttr = 0x07;
  uint8_t EnhAttr = 0x70;
  uint8_t SelectAttr = 0;
  uint8_t CurrentAttr = 0x07;  // mirrors the console's current text attribute
};
extern ColorSet Colors;

extern uint8_t ExplodeMode;    // 0 all, 1 none, 2 by bit 6 of the frame code
extern uint16_t ExplodeDelay;  // ms after each growth step
extern bool ClearInside;

// Sets CurrentAttr and the console's text attribute together.
void SetCurrentAttr(uint8_t attr);
void InitColors();  // start-up values; empties the colour stack
void SetColors(uint8_t fg, uint8_t bg, uint8_t enhFg, uint8_t enhBg);
void GetColors(uint8_t& fg, uint8_t& bg, uint8_t& enhFg, uint8_t& enhBg);
void SetSelectColor(uint8_t fg, uint8_t bg);
void PushColors();
void PopColors();
int ColorStackDepth();  // for tests
