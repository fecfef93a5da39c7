#pragma once
// A hook (or any value a lower layer calls through) set for as long as a
// ScopedHook lives: the value it had before comes back when the ScopedHook
// goes, whichever way its scope is left.
#include <utility>

template <class Hook>
class ScopedHook {
 public:
  ScopedHook(Hook& hook, Hook value) : hook_(hook), saved_(std::exchange(hook, std::move(value))) {}
  ~ScopedHook() { hook_ = std::move(saved_); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  Hook& hook_;
  Hook saved_;
};
