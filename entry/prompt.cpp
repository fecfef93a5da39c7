// The one-line prompt, the configurable beep and the hardware cursor shapes.
#include "entry/prompt.h"

#include "platform/pc.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "screen/direct.h"
#include "screen/video.h"

bool InsertMode = false;
uint16_t NormalCursorShape = plat::kNormalCursor;
uint16_t InsertCursorShape = plat::kInsertCursor;
uint16_t StartupCursorShape = plat::kNormalCursor;

void ResetPromptState() { InsertMode = false; }

void Beeper::SetBeep(uint16_t frequency, int16_t count, uint16_t length) {
  frequency_ = frequency;
  count_ = count;
  length_ = length;
}

void Beeper::Beep() const {
  plat::SoundOff();
  // The terminal has one sound, its bell: it rings once for the first tone,
  // and every tone and gap keeps its length so the beep lasts as long as on
  // the speaker.
  for (int i = 0; i < count_; ++i) {
    if (i == 0) plat::SoundOn(frequency_);
    plat::DelayMs(length_);
    plat::SoundOff();
    if (i + 1 < count_) plat::DelayMs(length_);
  }
}

void PromptKey(const Text& prompt, uint8_t& key) {
  // Written in the console's text attribute, which CurrentAttr mirrors.
  if (!prompt.empty()) plat::Write(prompt.view());
  key = GetKey();
  if (key == keys::kExtended) GetKey();  // drop the scan code of an extended key
}

void InitCursorShapes() {
  if (plat::Bios().videoMode == kMonoVideoMode) {
    NormalCursorShape = plat::kMonoNormalCursor;
    InsertCursorShape = plat::kMonoInsertCursor;
  } else {
    NormalCursorShape = plat::kNormalCursor;
    InsertCursorShape = plat::kInsertCursor;
  }
}

void HideCursor() { plat::SetCursorShape(plat::kHiddenCursor); }

void ShowCursor() { plat::SetCursorShape(InsertMode ? InsertCursorShape : NormalCursorShape); }

void SaveCursorShape(uint16_t& shape) {
  shape = plat::CursorShape();
  // A monochrome adapter reports the colour default; its real shape is 0C0Dh.
  if (VideoSegment == kMonoSegment && shape == plat::kNormalCursor) shape = plat::kMonoNormalCursor;
}

void RestoreCursorShape(uint16_t shape) { plat::SetCursorShape(shape); }
