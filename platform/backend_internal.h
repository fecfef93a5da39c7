#pragma once
// What the common platform code (screen memory, console driver, keyboard
// buffer, clock, process) asks of the backend in use: the real terminal or
// the headless test backend. Only platform/ includes this.
#include <cstdint>

namespace plat {

struct Backend {
  // Moves any input that has arrived into the keyboard buffer (PushKeystroke)
  // without waiting. `block` true: wait until at least one keystroke or
  // Ctrl+Break arrives (the headless backend fails the run instead when its
  // script is exhausted).
  void (*pollInput)(bool block) = nullptr;
  // Shows screen memory and the cursor; `force` ignores the frame throttle.
  void (*present)(bool force) = nullptr;
  uint64_t (*nowMs)() = nullptr;         // monotonic (or virtual) milliseconds
  void (*sleepMs)(unsigned ms) = nullptr;
  void (*bell)() = nullptr;
  // Ends full-screen mode, leaving the final screen's rows 1..cursor row
  // visible; safe to call more than once.
  void (*restore)() = nullptr;
};

Backend& CurrentBackend();
void SetBackend(const Backend& b);

// Keyboard buffer, filled by the backend.
void PushKeystroke(uint16_t keystroke);
void NoteBreak();   // Ctrl+Break arrived
// Signals from outside (SIGTERM, SIGHUP, SIGINT) noted by a handler; acted on
// at the next Poll(): shut-down runs, then the signal's default action.
void NoteSignal(int sig);
void NoteInputGone();  // the terminal closed: handled as SIGHUP
// Runs the exit steps once (last registered first).
void RunExitSteps();

}  // namespace plat
