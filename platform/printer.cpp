// The printer device: prepared at start-up and closed at shut-down. Nothing
// is ever printed, so both are no-ops here.
#include "platform/process.h"

namespace plat {
void PrinterOpen() {}
void PrinterClose() {}
}  // namespace plat
