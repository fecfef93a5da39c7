#pragma once
// The pieces of the terminal backend (start-up and undo, presenter, signals)
// as they call each other. Only platform/terminal*.cpp (and their tests)
// include this.
#include <cstdint>
#include <string>

#include <signal.h>
#include <termios.h>

namespace plat::term {

// ---- Presenter (terminal_presenter.cpp) --------------------------------------
// Prepares drawing once ncurses is up: glyphs for the locale, colours or
// monochrome renditions.
void PresenterStart(int ttyFd, bool utf8, bool mono);
// Draws the changed cells and the cursor, after a pending resize. How often
// is the core's frame limit (Present in backend_core.cpp).
void PresentFrame();
// Asks the terminal for its size and makes ncurses follow it; the next frame
// redraws every cell.
void FollowResize(int ttyFd);
// The notice for a terminal below 80x25, drawn in what space there is,
// ending with how to quit instead ("Esc", "Ctrl+C").
void ShowSizeNotice(int cols, int rows, const char* quitKey);
// Screen memory rows 1 to the cursor row as text for the terminal after
// full-screen mode has ended (UTF-8 glyphs, or ASCII stand-ins), trailing
// blanks trimmed, each row ending in a line end except an empty cursor row.
std::string FinalScreenText(bool utf8);

// ---- Signals (terminal_signals.cpp) --------------------------------------------
// Installs the handlers: the end signals of signal_sets.h (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, SIGUSR1, ...) are noted for the core; SIGXFSZ is ignored;
// SIGWINCH, SIGCONT and SIGTSTP (unless ignored at start) set flags; crash
// signals reset the terminal (a fixed string on `outFd`, the saved modes on
// `inFd`) and end the process by the signal.
void InstallSignalHandlers(int inFd, int outFd, const termios& saved);
// Crash signals no longer touch the terminal (it has been restored).
void ForgetTerminal();
bool TakeResize();         // a SIGWINCH arrived since the last call (clears it)
bool ResizePending();      // the same, without clearing
bool TakeContinued();      // a SIGCONT arrived (after a stop) since the last call
bool ContinuedPending();   // the same, without clearing
bool TakeSuspend();        // a SIGTSTP (Ctrl+Z) arrived since the last call
bool SuspendPending();     // the same, without clearing
// Stops the process by SIGTSTP's default action and returns once it is
// continued (at once when nothing can continue it); the caller has given
// the terminal back first.
void StopHere();
int SignalSeen();          // the end signal noted (0: none)
// The signal set that the key wait unblocks atomically (ppoll), so a signal
// arriving just before the wait is never missed.
void BlockWakeSignals(sigset_t* old);
void RestoreSignalMask(const sigset_t& old);
// Ends the process by the signal's default action, so the parent sees it.
[[noreturn]] void RaiseDefault(int sig);

}  // namespace plat::term
