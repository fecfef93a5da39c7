#pragma once
// Keyboard input: a key with a character gives its code; an extended key
// gives 0 and then, on the next call, its scan code.
#include <cstdint>

bool KeyAvailable();  // a keystroke waiting or a scan code pending; never waits
uint8_t GetKey();     // waits for a key
void InitKeyboard();  // no pending code; watching for Ctrl+Break
