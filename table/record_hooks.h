#pragma once
// What the table part calls up to while it reads, for the layers above it:
// the hooks belong to the work areas that read (WorkAreas::hooks), so they
// go with them; a hook wanted for a while only is set by a ScopedHook
// (base/scoped_hook.h).
#include <cstddef>
#include <cstdint>
#include <functional>

using RecordHook = std::function<void()>;
using HeaderHook = std::function<void(const uint8_t* bytes, size_t got)>;

struct RecordHooks {
  // What runs with every record read, in this order: the activity
  // indicator's tick, then the read hook (the gauge, the batch progress
  // line). Empty: nothing.
  RecordHook recordActivityHook;
  RecordHook recordReadHook;
  // Runs with the bytes USE read from the start of a table, before they are
  // checked, so that even a table it refuses can be described by them (the
  // table check's layout line).
  HeaderHook headerReadHook;
};
