// Process services: arguments, environment, the chain of exit steps, the ends
// of the process (Halt, the run time's report, Ctrl+Break, signals).
#include "platform/process.h"

#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/output_file_internal.h"
#include "platform/pc.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plat {
namespace {

std::vector<std::string> g_args;
std::map<std::string, std::string> g_envOverrides;
// Each step with the number its ScopedExitStep knows it by (0: AddExitStep's).
struct ChainedStep {
  uint64_t id;
  std::function<void()> run;
};
std::vector<ChainedStep> g_exitSteps;
uint64_t g_lastScopedStep = 0;
volatile sig_atomic_t g_signal = 0;
bool g_ending = false;  // the shut-down is running: nothing starts another
std::string g_closingMessage;

[[noreturn]] void ShutDownForSignal(int sig) {
  g_signal = 0;
  Backend& b = CurrentBackend();
  if (b.raiseSignal) {
    RunExitSteps();
    if (b.restore) b.restore();
    b.raiseSignal(sig);
  }
  Halt(128 + sig);
}

[[noreturn]] void ActOnBreak() {
  ClearBreak();
  DiscardKeystrokes();
  Write("^C");
  WriteLn();
  Halt(255);
}

}  // namespace

void SetArgs(const std::vector<std::string>& args) { g_args = args; }

int ArgCount() { return int(g_args.size()); }

std::string Arg(int i) {
  if (i < 1 || i > ArgCount()) return {};
  return g_args[size_t(i - 1)];
}

void SetEnv(const std::string& name, const std::string& value) { g_envOverrides[name] = value; }

std::string GetEnv(const char* name) {
  auto it = g_envOverrides.find(name);
  if (it != g_envOverrides.end()) return it->second;
  const char* v = getenv(name);
  return v ? std::string(v) : std::string();
}

void AddExitStep(ExitStep step) {
  if (step) g_exitSteps.push_back({0, step});
}

ScopedExitStep::ScopedExitStep(std::function<void()> step) : id_(++g_lastScopedStep) {
  g_exitSteps.push_back({id_, std::move(step)});
}

ScopedExitStep::~ScopedExitStep() {
  for (auto it = g_exitSteps.begin(); it != g_exitSteps.end(); ++it)
    if (it->id == id_) {
      g_exitSteps.erase(it);
      return;
    }
}

// A step is taken off the chain before it runs, so a step that ends the
// process itself does not run again, and neither does any step before it.
// While the steps run, a Ctrl+Break or a signal does not start a second
// shut-down (a step that writes to the console would otherwise end the run
// again with another code); a step that calls Halt itself still may.
void RunExitSteps() {
  bool outermost = !g_ending;
  g_ending = true;
  try {
    while (!g_exitSteps.empty()) {
      std::function<void()> step = std::move(g_exitSteps.back().run);
      g_exitSteps.pop_back();
      step();
    }
  } catch (...) {
    if (outermost) g_ending = false;
    throw;
  }
  if (outermost) {
    RemovePendingOutputs();  // an output never finished leaves nothing behind
    g_ending = false;
  }
}

int RunToEnd(ProgramMain program) {
  try {
    int code = program();
    RunExitSteps();
    return code;
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

void Halt(int code) {
  RunExitSteps();
  Backend& b = CurrentBackend();
  if (b.restore) b.restore();
  throw ProgramExit{code};
}

void RunError(int code, const char* where) { RunError(code, where, ""); }

void RunError(int code, const char* where, const std::string& detail) {
  std::string line = "Runtime error " + std::to_string(code) + " at " + (where ? where : "") + ".";
  Backend& b = CurrentBackend();
  for (const std::string& l : {line, detail}) {
    if (l.empty()) continue;
    Write(l);
    // Written over whatever the screen shows there (a box's frame): the rest
    // of the row is cleared, unless the line filled it.
    if (WhereX() > 1) ClrEol();
    WriteLn();
    if (b.report) b.report(l.c_str());
  }
  Halt(code);
}

void SetClosingMessage(const std::string& text) { g_closingMessage = text; }
const std::string& ClosingMessage() { return g_closingMessage; }

void NoteSignal(int sig) { g_signal = sig; }

void NoteInputGone() { g_signal = SIGHUP; }

void ActOnEvents() {
  if (g_ending) return;
  if (g_signal != 0) ShutDownForSignal(g_signal);
  if (BreakPending()) ActOnBreak();
}

void ResetProcess() {
  g_args.clear();
  g_envOverrides.clear();
  g_exitSteps.clear();
  g_signal = 0;
  g_ending = false;
  g_closingMessage.clear();
}

}  // namespace plat
