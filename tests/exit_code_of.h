#pragma once
// What the tests use to see the program end: the exit code a call ends the
// program with (Halt, a run-time error, Ctrl+Break, a signal), or kNoExit
// when it returns.
#include <utility>

#include "platform/process.h"

namespace testexit {

constexpr int kNoExit = -100;

template <class F>
int ExitCodeOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const plat::ProgramExit& e) {
    return e.code;
  }
  return kNoExit;
}

}  // namespace testexit
