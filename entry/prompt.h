#pragma once
// One-line prompt, beep and cursor shapes.
#include <cstdint>
#include "base/text.h"

// The hardware cursor: whether typing inserts (the Ins key toggles it, and
// ShowCursor shows it), the pair of shapes the video mode gives, and the
// shape found at start-up, put back at the end.
extern bool InsertMode;
extern uint16_t NormalCursorShape;
extern uint16_t InsertCursorShape;
extern uint16_t StartupCursorShape;

// A beep, silent until SetBeep gives it a count of tones.
class Beeper {
 public:
  void SetBeep(uint16_t frequency, int16_t count, uint16_t length);
  void Beep() const;

 private:
  uint16_t frequency_ = 550;
  int16_t count_ = 0;  // 0 or less: silent
  uint16_t length_ = 100;  // of each tone and of each gap, in ms
};

void PromptKey(const Text& prompt, uint8_t& key);
void HideCursor();
void ShowCursor();
void SaveCursorShape(uint16_t& shape);
void RestoreCursorShape(uint16_t shape);
void InitCursorShapes();  // chooses the shape pair from the video mode
void ResetPromptState();  // the start-up value of InsertMode
