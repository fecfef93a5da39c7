// The keyboard buffer between the backend (which fills it) and the BIOS-level
// keystroke calls, with the Ctrl+Break flag.
#include "platform/backend_internal.h"
#include "platform/pc.h"

#include <csignal>
#include <deque>

namespace plat {
namespace {

// Unbounded, unlike the PC's 15 keys: a pasted text must not lose keys.
std::deque<uint16_t> g_keys;
// Set from a signal handler too (Ctrl+C in batch use).
volatile std::sig_atomic_t g_break = 0;

}  // namespace

void PushKeystroke(uint16_t keystroke) { g_keys.push_back(keystroke); }
void NoteBreak() { g_break = 1; }
size_t KeystrokesWaiting() { return g_keys.size(); }

bool BreakPending() { return g_break != 0; }
void ClearBreak() { g_break = 0; }
void DiscardKeystrokes() { g_keys.clear(); }

bool KeyWaiting() {
  Backend& b = CurrentBackend();
  b.pollInput(false);
  Present();
  ActOnEvents();
  if (!g_keys.empty()) return true;
  if (b.idle) b.idle();
  return false;
}

uint16_t ReadKeystroke() {
  PresentNow();
  for (;;) {
    ActOnEvents();
    if (!g_keys.empty()) {
      uint16_t k = g_keys.front();
      g_keys.pop_front();
      return k;
    }
    CurrentBackend().pollInput(true);
  }
}

void ResetKeyboardBuffer() {
  g_keys.clear();
  g_break = false;
}

}  // namespace plat
