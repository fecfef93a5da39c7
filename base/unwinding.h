#pragma once
// Whether a scope is being left by an exception: a halt unwinds the run
// through every scope once the terminal has been given back.
#include <exception>

// Made where an object opens something on the screen; Unwinding() tells its
// end whether a halt is leaving the scope, so that the end leaves the last
// screen as it stands and gives back only memory.
class UnwindWatch {
 public:
  bool Unwinding() const { return std::uncaught_exceptions() > atStart_; }

 private:
  int atStart_ = std::uncaught_exceptions();
};
