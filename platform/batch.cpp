// The batch backend: no terminal, no keys, a real clock; the run time's
// report goes to standard error.
#include "platform/batch.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/backend_internal.h"
#include "platform/files.h"
#include "platform/output_file_internal.h"
#include "platform/process.h"
#include "platform/signal_sets.h"

namespace plat {
namespace {


// Ctrl+C (SIGINT) is Ctrl+Break, as in the program's own terminal: the run
// ends with 255. Every other signal ends it by that signal.
void OnSignal(int sig) {
  if (sig == SIGINT)
    NoteBreak();
  else
    NoteSignal(sig);
}

// A crash removes what an unfinished output left under a hidden name, then
// ends by the signal (SA_RESETHAND put the default back).
void OnCrash(int sig) {
  const char* pending = PendingOutputForCrash();
  if (pending[0] != '\0') unlink(pending);
  raise(sig);
}

void InstallSignals() {
  // A closed pipe on standard output fails the write, which is reported.
  sigset_t end = sigs::EndSignals();
  sigdelset(&end, SIGPIPE);
  std::signal(SIGPIPE, SIG_IGN);
  sigs::InstallForSet(end, OnSignal);
  sigs::IgnoreFileSizeLimitSignal();
  for (int sig : sigs::kCrashSignals) {
    struct sigaction sa {};
    sa.sa_handler = OnCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &sa, nullptr);
  }
}

void BatchSleepMs(unsigned ms) { usleep(ms * 1000u); }

// Nothing in the batch path waits for a key; if something ever does, the run
// ends as if the input had gone away instead of hanging.
void BatchPollInput(bool block) {
  if (block) NoteInputGone();
}

void BatchReport(const char* line) {
  std::string s(line);
  s += '\n';
  WriteStderr(s);
}

[[noreturn]] void BatchRaiseSignal(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  _exit(128 + sig);
}

}  // namespace

bool StderrIsTerminal() { return isatty(2) == 1; }

namespace {
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(size_t(n));
  }
}

}  // namespace

int WriteStdout(std::string_view text) {
  // Through the file services, so a stalled reader can be interrupted and a
  // failure says why.
  // A descriptor of its own, which the File closes: standard output stays.
  File out;
  out.fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (out.fd < 0) {
    // A closed standard output: the code a write to it would have had.
    if (errno != EBADF) return files_detail::DosError(errno, "");
    files_detail::NoteFailure(EBADF);
    return 5;
  }
  out.stream = true;
  return FileWrite(&out, text.data(), text.size());
}

void WriteStderr(std::string_view text) { WriteAll(2, text); }

int RunBatch(int argc, char** argv, ProgramMain program) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  SetArgs(args);
  Backend b = HeadlessBackend();
  b.pollInput = BatchPollInput;
  b.present = [](bool) {};
  b.nowMs = MonotonicMs;
  b.sleepMs = BatchSleepMs;
  b.bell = [] {};
  b.restore = [] {};
  b.idle = nullptr;
  b.report = BatchReport;
  b.raiseSignal = BatchRaiseSignal;
  SetBackend(b);
  InstallSignals();

  int code = RunToEnd(program);
  WriteStderr(ClosingMessage());
  return code & 0xFF;
}

}  // namespace plat
