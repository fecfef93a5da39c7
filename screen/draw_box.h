#pragma once
// Framed boxes with a centred title, a see-through shadow and an opening
// animation (the settings in screen/colors.h).
#include <cstdint>
#include "base/text.h"

// Seven characters per style: TL, bottom, top, TR, vertical, BL, BR.
extern const uint8_t FrameStyles[6][7];

void DrawBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frameCode, const Text& title);
