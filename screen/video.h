#pragma once
// Display detection: video mode, adapter kind, the colour test and the
// number of text rows.
#include <cstdint>

// The monochrome adapter's text mode; every other mode is a colour one.
inline constexpr uint8_t kMonoVideoMode = 7;

uint8_t VideoMode();
uint16_t VideoAdapter();
bool IsColorDisplay();
uint8_t ScreenHeight();
