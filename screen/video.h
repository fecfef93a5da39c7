#pragma once
// Display detection: video mode, adapter kind, the colour test and the
// number of text rows.
#include <cstdint>

uint8_t VideoMode();
uint16_t VideoAdapter();
bool IsColorDisplay();
uint8_t ScreenHeight();
