// The BIOS timer: 18.2 ticks a second from the backend's millisecond clock,
// and the system clock behind the real backends.
#include "platform/backend_internal.h"
#include "platform/pc.h"

#include <ctime>

namespace plat {

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

uint64_t NowMs() { return CurrentBackend().nowMs(); }

uint32_t TickCount() { return uint32_t(NowMs() * 182 / 10000); }

// The screen is shown first, so an animation step is seen for its delay.
void DelayMs(unsigned ms) {
  PresentNow();
  CurrentBackend().sleepMs(ms);
  ActOnEvents();
}

}  // namespace plat
