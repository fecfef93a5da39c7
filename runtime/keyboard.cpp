// Keyboard input over the BIOS keystroke interface: a keystroke with a
// character gives that character; one without gives 0 now and its scan code
// on the next read.
#include "runtime/keyboard.h"
#include "runtime/keys.h"

#include "platform/pc.h"

namespace {

// Scan code of an extended key whose leading 0 was returned; 0 when none
// (no extended key has scan code 0, that keystroke is read as Ctrl+Break).
uint8_t pendingScan = 0;

}  // namespace

void InitKeyboard() { pendingScan = 0; }

bool KeyAvailable() { return pendingScan != 0 || plat::KeyWaiting(); }

uint8_t GetKey() {
  if (pendingScan != 0) {
    uint8_t scan = pendingScan;
    pendingScan = 0;
    return scan;
  }
  // ReadKeystroke waits by itself (and acts on Ctrl+Break), so there is no
  // need to spin on KeyAvailable first.
  uint16_t keystroke = plat::ReadKeystroke();
  uint8_t ch = static_cast<uint8_t>(keystroke & 0xFF);
  uint8_t scan = static_cast<uint8_t>(keystroke >> 8);
  if (ch != 0) return ch;
  if (scan == 0) return keys::Ctrl('C');  // Ctrl+Break: neither character nor scan code
  pendingScan = scan;
  return 0;
}
