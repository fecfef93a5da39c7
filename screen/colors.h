#pragma once
// The shared colour set, its stack, and the settings of framed boxes.
#include <cstdint>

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
