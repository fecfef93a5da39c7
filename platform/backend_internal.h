#pragma once
// What the common platform code (screen memory, console driver, keyboard
// buffer, clock, process) asks of the backend in use: the real terminal or
// the headless test backend. Only platform/ (and its tests) includes this.
#include <cstddef>
#include <cstdint>

#include "platform/backend.h"

namespace plat {

struct Backend {
  // Moves any input that has arrived into the keyboard buffer (PushKeystroke)
  // without waiting. `block` true: wait until at least one keystroke or
  // Ctrl+Break arrives (the headless backend fails the run instead when its
  // script is exhausted).
  void (*pollInput)(bool block) = nullptr;
  // Shows screen memory and the cursor. Present calls it at most once a
  // frame time; `force` marks the frames shown at once (PresentNow).
  void (*present)(bool force) = nullptr;
  uint64_t (*nowMs)() = nullptr;         // monotonic (or virtual) milliseconds
  void (*sleepMs)(unsigned ms) = nullptr;
  void (*bell)() = nullptr;
  // Ends full-screen mode, leaving the final screen's rows 1..cursor row
  // visible; safe to call more than once.
  void (*restore)() = nullptr;
  // Optional hooks (nullptr: not needed by this backend).
  // A key poll (KeyWaiting) found nothing waiting; the headless backend lets
  // its virtual clock run on a little here.
  void (*idle)() = nullptr;
  // The run time's report line (without its line end), for standard output.
  // The line is also written through the console, so it is in the final
  // screen either way.
  void (*report)(const char* line) = nullptr;
  // After the shut-down for a signal from outside (exit steps run, terminal
  // restored): ends the process by the signal's default action. When
  // missing, the shut-down ends with ProgramExit{128 + sig} instead.
  void (*raiseSignal)(int sig) = nullptr;
};

// The system's monotonic clock in milliseconds: the terminal's and the
// batch backend's nowMs (the headless backend runs a virtual one).
uint64_t MonotonicMs();

Backend& CurrentBackend();
void SetBackend(const Backend& b);
// The hooks of the headless backend (the backend in use until another is set).
Backend HeadlessBackend();

// Keyboard buffer, filled by the backend.
void PushKeystroke(uint16_t keystroke);
void NoteBreak();   // Ctrl+Break arrived
size_t KeystrokesWaiting();
// Signals from outside (SIGTERM, SIGHUP, SIGINT) noted by a handler; acted on
// at the next Poll(): shut-down runs, then the signal's default action.
// Only sets a flag, so it is safe inside a signal handler.
void NoteSignal(int sig);
void NoteInputGone();  // the terminal closed: handled as SIGHUP
// Runs the exit steps once (last registered first).
void RunExitSteps();
// Runs `program`, then the exit steps, and gives the exit code: what the
// program returned, or the code of the ProgramExit that ended it (Halt, a
// run-time error, a signal's shut-down). Any other exception passes through.
// Every backend's run goes through here.
int RunToEnd(ProgramMain program);

// Acts on what must end the run now: a noted signal (shut-down, then the
// signal), then a pending Ctrl+Break (waiting keys discarded, "^C" and a
// line end written, Halt(255)). Returns when there is neither.
void ActOnEvents();
// For a wait on a file that may last (a pipe or FIFO): takes the input that
// has arrived and acts on Ctrl+Break and signals at once, unthrottled.
void PollInterrupts();
// Rings the backend bell and counts it (BellCount).
void RingBell();

// Module-state resets, all run by HeadlessReset.
void ResetScreenMemory();
void ResetConsole();
void ResetKeyboardBuffer();
void ResetPresenting();
void ResetSpeaker();
void ResetProcess();
void ResetHeap();

}  // namespace plat
