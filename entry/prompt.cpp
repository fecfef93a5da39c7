// The one-line prompt, the configurable beep and the hardware cursor shapes.
#include "entry/prompt.h"

#include "platform/pc.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "screen/direct.h"

bool InsertMode = false;
bool EscapeEnabled = false;
uint16_t NormalCursorShape = 0x0607;
uint16_t InsertCursorShape = 0x0407;
uint16_t StartupCursorShape = 0x0607;

namespace {

constexpr uint16_t kHiddenCursor = 0x2020;

uint16_t beepFrequency = 550;
int16_t beepCount = 0;  // 0 or less: silent
uint16_t beepLength = 100;

}  // namespace

void ResetPromptState() {
  beepFrequency = 550;
  beepCount = 0;
  beepLength = 100;
  InsertMode = false;
}

void SetBeep(uint16_t frequency, int16_t count, uint16_t length) {
  beepFrequency = frequency;
  beepCount = count;
  beepLength = length;
}

void Beep() {
  plat::SoundOff();
  // The terminal has one sound, its bell: it rings once for the first tone,
  // and every tone and gap keeps its length so the beep lasts as long as on
  // the speaker.
  for (int i = 0; i < beepCount; ++i) {
    if (i == 0) plat::SoundOn(beepFrequency);
    plat::DelayMs(beepLength);
    plat::SoundOff();
    if (i + 1 < beepCount) plat::DelayMs(beepLength);
  }
}

void PromptKey(const Text& prompt, uint8_t& key) {
  // Written in the console's text attribute, which CurrentAttr mirrors.
  if (!prompt.empty()) plat::Write(prompt.view());
  key = GetKey();
  if (key == keys::kExtended) GetKey();  // drop the scan code of an extended key
}

void InitCursorShapes() {
  if (plat::Bios().videoMode == 7) {
    NormalCursorShape = 0x0C0D;
    InsertCursorShape = 0x070D;
  } else {
    NormalCursorShape = 0x0607;
    InsertCursorShape = 0x0407;
  }
}

void HideCursor() { plat::SetCursorShape(kHiddenCursor); }

void ShowCursor() { plat::SetCursorShape(InsertMode ? InsertCursorShape : NormalCursorShape); }

void SaveCursorShape(uint16_t& shape) {
  shape = plat::CursorShape();
  // A monochrome adapter reports the colour default; its real shape is 0C0Dh.
  if (VideoSegment == 0xB000 && shape == 0x0607) shape = 0x0C0D;
}

void RestoreCursorShape(uint16_t shape) { plat::SetCursorShape(shape); }

void EnableEscape() { EscapeEnabled = true; }
