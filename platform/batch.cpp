// The batch backend: no terminal, no keys, a real clock; the run time's
// report goes to standard error.
#include "platform/batch.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/backend_internal.h"
#include "platform/files.h"
#include "platform/process.h"

namespace plat {
namespace {


void OnSignal(int sig) { NoteSignal(sig); }

uint64_t BatchNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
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

void WriteStdout(std::string_view text) { WriteAll(1, text); }
void WriteStderr(std::string_view text) { WriteAll(2, text); }

int ReplaceFile(const std::string& from, const std::string& to) {
  std::string src = ResolveCase(from);
  std::string dst = ResolveCase(to);
  if (std::rename(src.c_str(), dst.c_str()) == 0) return 0;
  return 5;
}

std::string TempNameBeside(const std::string& path) {
  static unsigned counter = 0;
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".karvelo-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

int RunBatch(int argc, char** argv, ProgramMain program) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  SetArgs(args);
  Backend b = HeadlessBackend();
  b.pollInput = BatchPollInput;
  b.present = [](bool) {};
  b.nowMs = BatchNowMs;
  b.sleepMs = BatchSleepMs;
  b.bell = [] {};
  b.restore = [] {};
  b.idle = nullptr;
  b.report = BatchReport;
  b.raiseSignal = BatchRaiseSignal;
  SetBackend(b);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, OnSignal);

  return RunToEnd(program) & 0xFF;
}

}  // namespace plat
