#pragma once
// The window stack of saved screen rectangles.
#include <cstdint>

struct SavedRect {
  uint8_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t* buffer = nullptr;
  uint16_t size = 0;
};

// A saved rectangle that owns its block: RestoreRect gives the block back,
// and so does the end of the object when nothing restored it (a run ended
// while the rectangle was saved).
struct SavedArea {
  SavedRect rect;
  SavedArea() = default;
  SavedArea(const SavedArea&) = delete;
  SavedArea& operator=(const SavedArea&) = delete;
  ~SavedArea();
};

// Where rectangles are saved from and restored to (segment:offset). Both
// adapter addresses, and a multitasker's buffer, are the one screen memory
// block of the platform; the values are kept for the detection logic.
extern uint16_t RectVideoSegment;
extern uint16_t RectVideoOffset;
extern bool RectSnowCheck;

void InitWindows();
void PushWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void PopWindow();
void SaveRect(SavedRect& rect, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void RestoreRect(SavedRect& rect);
void WindowError(const char* text, uint16_t code);
int WindowStackDepth();     // for tests
void FreeWindowStack();     // releases every entry (start-up and tests)
