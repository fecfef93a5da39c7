#include "table/record_hooks.h"

RecordHook RecordActivityHook;
RecordHook RecordReadHook;
HeaderHook HeaderReadHook = nullptr;
