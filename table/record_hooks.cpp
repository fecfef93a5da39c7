#include "table/record_hooks.h"

RecordHook RecordActivityHook = nullptr;
RecordHook RecordReadHook = nullptr;
HeaderHook HeaderReadHook = nullptr;
