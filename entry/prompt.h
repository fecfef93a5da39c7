#pragma once
// One-line prompt, beep and cursor shapes.
#include <cstdint>
#include "base/text.h"

extern bool InsertMode;
// Whether Esc leaves the line editor (EnableEscape sets it).
extern bool EscapeEnabled;
extern uint16_t NormalCursorShape;
extern uint16_t InsertCursorShape;
extern uint16_t StartupCursorShape;

void SetBeep(uint16_t frequency, int16_t count, uint16_t length);
void Beep();
void PromptKey(const Text& prompt, uint8_t& key);
void HideCursor();
void ShowCursor();
void SaveCursorShape(uint16_t& shape);
void RestoreCursorShape(uint16_t shape);
void EnableEscape();
void InitCursorShapes();  // chooses the shape pair from the video mode
void ResetPromptState();  // start-up values of the beep settings and InsertMode
