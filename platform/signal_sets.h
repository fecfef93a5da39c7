#pragma once
// The signals the backends take over, grouped by what is done with them.
// Only platform/ includes this.
#include <csignal>

#include <signal.h>

namespace plat::sigs {

// Signals whose default action ends the process and that come from outside
// (a user, a timer, a closed terminal or pipe, a resource limit): noted by
// a handler, then the orderly shut-down, then the signal's own default, so
// the parent sees it. The real-time signals are added by EndSignals().
constexpr int kEndSignals[] = {
    SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
    SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults inside the program: the terminal is reset from the handler itself.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// kEndSignals and every real-time signal, as a set.
inline sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

// Installs `handler` for every signal of `set` that whoever started the
// program did not ignore (nohup, a background job: those stay ignored).
// Without SA_RESTART, so a blocked call returns and the flag is seen.
inline void InstallForSet(const sigset_t& set, void (*handler)(int)) {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&set, sig) != 1) continue;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
  }
}

// A file grown past the size limit fails its write (reported like a full
// disk) instead of killing the process.
inline void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace plat::sigs
