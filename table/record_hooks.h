#pragma once
// What runs with every record read, in this order: the activity
// indicator's tick (set while the indicator is on), then RecordReadHook
// (the gauge, the batch progress line). nullptr: nothing.
using RecordHook = void (*)();
extern RecordHook RecordActivityHook;
extern RecordHook RecordReadHook;
