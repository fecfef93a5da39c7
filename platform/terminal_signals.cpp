// Signals of the terminal backend. Handlers only note a flag (or, for a
// crash, write a fixed reset string and put back the saved terminal modes)
// and leave everything else to the ordinary flow of the program.
#include "platform/backend_internal.h"
#include "platform/output_file_internal.h"
#include "platform/signal_sets.h"
#include "platform/terminal.h"

#include <csignal>
#include <cstdlib>

#include <termios.h>
#include <unistd.h>

namespace plat::term {
namespace {

volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_suspend = 0;
bool g_suspendHandled = false;  // SIGTSTP is ours (not ignored at start)
volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_inFd = -1;
volatile sig_atomic_t g_outFd = -1;
termios g_saved{};

// Attributes off, cursor visible, leave the alternate screen, line end.
constexpr char kReset[] = "\033[0m\033[?25h\033[?1049l\r\n";


void OnStop(int sig) {
  g_signal = sig;
  NoteSignal(sig);
}

void OnResize(int) { g_resize = 1; }

void OnContinue(int) { g_continued = 1; }

void OnSuspend(int) { g_suspend = 1; }

void OnCrash(int sig) {
  const char* pending = PendingOutputForCrash();
  if (pending[0] != '\0') unlink(pending);
  int in = g_inFd, out = g_outFd;
  if (in >= 0 && out >= 0) {
    ssize_t ignored = write(out, kReset, sizeof kReset - 1);
    (void)ignored;
    tcsetattr(in, TCSANOW, &g_saved);
  }
  // SA_RESETHAND put the default action back: this ends the process.
  raise(sig);
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void InstallSignalHandlers(int inFd, int outFd, const termios& saved) {
  g_saved = saved;
  g_inFd = inFd;
  g_outFd = outFd;
  // No SA_RESTART: a blocked read or wait returns EINTR, so the key wait
  // gets to look at the flag at once.
  sigs::InstallForSet(sigs::EndSignals(), OnStop);
  sigs::IgnoreFileSizeLimitSignal();
  Install(SIGWINCH, OnResize, 0);
  Install(SIGCONT, OnContinue, SA_RESTART);
  // Ctrl+Z (the terminal's suspend key) and SIGTSTP from outside: noted, so
  // the terminal is given back before the stop. Left ignored when whoever
  // started the program ignores it (no job control there).
  struct sigaction old {};
  g_suspendHandled = !(sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN);
  if (g_suspendHandled) Install(SIGTSTP, OnSuspend, 0);
  for (int sig : sigs::kCrashSignals) Install(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
}

void ForgetTerminal() {
  g_inFd = -1;
  g_outFd = -1;
}

bool TakeResize() {
  if (!g_resize) return false;
  g_resize = 0;
  return true;
}

bool ResizePending() { return g_resize != 0; }

bool ContinuedPending() { return g_continued != 0; }

bool TakeContinued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

bool TakeSuspend() {
  if (!g_suspend) return false;
  g_suspend = 0;
  return true;
}

bool SuspendPending() { return g_suspend != 0; }

void StopHere() {
  if (!g_suspendHandled) return;
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // Stops the process here; an orphaned process group (no shell to bring
  // it back) is not stopped, and the run simply goes on.
  raise(SIGTSTP);
  Install(SIGTSTP, OnSuspend, 0);
  g_continued = 0;
}

int SignalSeen() { return g_signal; }

void BlockWakeSignals(sigset_t* old) {
  sigset_t set = sigs::EndSignals();
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, old);
}

void RestoreSignalMask(const sigset_t& old) { sigprocmask(SIG_SETMASK, &old, nullptr); }

void RaiseDefault(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: the default action of these signals ends the process
}

}  // namespace plat::term
