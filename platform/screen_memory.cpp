// Screen memory and the BIOS answers about the display.
#include "platform/backend_internal.h"
#include "platform/pc.h"

#include <cstring>

namespace plat {
namespace {

uint8_t g_video[kVideoBytes];
BiosAnswers g_bios;

}  // namespace

uint8_t* ScreenMemory() { return g_video; }

BiosAnswers& Bios() { return g_bios; }

void SetCursorShape(uint16_t shape) { g_bios.cursorShape = shape; }

uint16_t CursorShape() { return g_bios.cursorShape; }

// Every cell a blank on light grey, the whole block (rows past 25 too).
void ResetScreenMemory() {
  for (size_t i = 0; i < kVideoBytes; i += 2) {
    g_video[i] = 0x20;
    g_video[i + 1] = 0x07;
  }
  g_bios = BiosAnswers{};
}

}  // namespace plat
