#pragma once
// Process services: arguments, environment, exit code and the chain of exit
// steps, the run time's report, and the heap budget.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

int ArgCount();                     // arguments after the program name
std::string Arg(int i);             // 1-based; empty when missing
// Environment lookup (exact name); empty when unset.
std::string GetEnv(const char* name);

// Exit steps run last registered first, each once, on every end of the process.
using ExitStep = void (*)();
void AddExitStep(ExitStep step);

// An exit step for as long as the object lives, with its context bound in:
// it runs with the others on an end of the process while the object is
// there (a signal ends the process without unwinding its stack, so this is
// what an object that must tidy up on every end registers), and the object's
// end takes it off the chain again.
class ScopedExitStep {
 public:
  explicit ScopedExitStep(std::function<void()> step);
  ScopedExitStep(const ScopedExitStep&) = delete;
  ScopedExitStep& operator=(const ScopedExitStep&) = delete;
  ~ScopedExitStep();

 private:
  uint64_t id_;
};

// Ends the program with the given exit code: runs the exit steps, restores the
// terminal (keeping the final screen rows visible) and throws ProgramExit,
// whatever the backend, so the stack unwinds to RunToEnd, which every
// backend's run goes through and which gives the code back as exit code.
[[noreturn]] void Halt(int code);

// The run time's report for a failed file or console operation:
// "Runtime error N at WHERE." on standard output, then Halt(N).
[[noreturn]] void RunError(int code, const char* where);
// The same with a second line naming the file and why ("DEFAULT.REC:
// Permission denied"), on the screen and standard output alike.
[[noreturn]] void RunError(int code, const char* where, const std::string& detail);

// A line for the user once the screen is restored (standard error), for an
// end that has something to say beyond the final screen. Set before Halt.
void SetClosingMessage(const std::string& text);
const std::string& ClosingMessage();

// Thrown by Halt (and by the headless backend when its key script runs
// out); caught by RunToEnd.
struct ProgramExit { int code; };

// ---- Heap --------------------------------------------------------------------
// The largest-free-block test: a budget in bytes (unlimited by default) that
// tests can lower. GetMem returns nullptr when the budget or the real heap
// says no; every block is given back with FreeMem and its size.
size_t MaxAvail();
void SetHeapBudget(size_t bytes);   // SIZE_MAX: unlimited
void* GetMem(size_t bytes);
void FreeMem(void* p, size_t bytes);
size_t HeapInUse();                 // bytes handed out and not given back
// The same count for memory a standard container holds for the caller: the
// caller tests MaxAvail first, TakeMem counts the bytes as handed out and
// GiveBackMem as given back.
void TakeMem(size_t bytes);
void GiveBackMem(size_t bytes);

// ---- Country -------------------------------------------------------------------
// DOS country code from the territory of the user's locale (LC_ALL, LC_CTYPE,
// LANG); false for the C or POSIX locale.
bool DosCountryCode(int* code);

// ---- Printer ---------------------------------------------------------------
void PrinterOpen();
void PrinterClose();

}  // namespace plat
