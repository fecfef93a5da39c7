#pragma once
// The one-cell activity indicator.
#include <cstdint>

void InitActivity();  // off, column 80 row 1, step 0
void ActivityOn();
void ActivityOff();
void SetActivityPos(int16_t a, int16_t b);
void ActivityTick();
