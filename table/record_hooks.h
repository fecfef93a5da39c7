#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// What runs with every record read, in this order: the activity
// indicator's tick (set while the indicator is on), then RecordReadHook
// (the gauge, the batch progress line), each with its own object bound in.
// Empty: nothing.
using RecordHook = std::function<void()>;
extern RecordHook RecordActivityHook;
extern RecordHook RecordReadHook;

// Runs with the bytes USE read from the start of a table, before they are
// checked, so that even a table it refuses can be described by them (the
// table check's layout line). nullptr: nothing.
using HeaderHook = void (*)(const uint8_t* bytes, size_t got);
extern HeaderHook HeaderReadHook;
