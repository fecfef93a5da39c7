// The backend in use, and presenting screen memory through it: throttled for
// the many calls of long work, forced before key waits and delays.
#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/pc.h"

namespace plat {
namespace {

// The one frame limit: screen memory is shown at most once a frame time,
// and keys are looked at as often.
constexpr uint64_t kFrameMs = 30;

Backend g_backend = HeadlessBackend();
bool g_headless = true;  // IsHeadless() of g_backend, kept by SetBackend for Poll
uint64_t g_lastFrameMs = 0;
uint64_t g_lastInputPollMs = 0;
bool g_framePending = true;  // nothing shown yet: the first Present shows

// Reading a real clock costs about as much as decoding a record, and a loop
// over a table polls for every record: Poll reads it only every g_pollStride
// calls. The stride doubles (up to kMaxPollStride) while two readings are at
// most a millisecond apart and falls back to 1 when they are further apart,
// so keys are still looked at every frame time or so, whatever the pace.
constexpr uint32_t kMaxPollStride = 256;
uint32_t g_pollStride = 1;
uint32_t g_pollsToClock = 1;
uint64_t g_lastPollClockMs = 0;

}  // namespace

Backend& CurrentBackend() { return g_backend; }

void SetBackend(const Backend& b) {
  g_backend = b;
  g_headless = IsHeadless();
  g_framePending = true;
}

void Present() {
  uint64_t now = g_backend.nowMs();
  if (!g_framePending && now - g_lastFrameMs < kFrameMs) return;
  g_framePending = false;
  g_lastFrameMs = now;
  g_backend.present(false);
}

void PresentNow() {
  g_lastFrameMs = g_backend.nowMs();
  g_framePending = false;
  g_backend.present(true);
}

// Keys are looked at only every frame time, so a loop that polls for every
// record stays cheap; the headless backend's script costs nothing to check
// and is looked at on every call.
void Poll() {
  ActOnEvents();
  if (g_headless) {
    g_lastInputPollMs = g_backend.nowMs();
    g_backend.pollInput(false);
    ActOnEvents();
    return;
  }
  if (--g_pollsToClock > 0) return;
  const uint64_t now = g_backend.nowMs();
  if (now - g_lastPollClockMs <= 1) {
    if (g_pollStride < kMaxPollStride) g_pollStride *= 2;
  } else {
    g_pollStride = 1;
  }
  g_pollsToClock = g_pollStride;
  g_lastPollClockMs = now;
  if (now - g_lastInputPollMs >= kFrameMs) {
    g_lastInputPollMs = now;
    g_backend.pollInput(false);
    ActOnEvents();
  }
}

void PollInterrupts() {
  ActOnEvents();
  g_backend.pollInput(false);
  ActOnEvents();
}

void ResetPresenting() {
  g_lastFrameMs = 0;
  g_lastInputPollMs = 0;
  g_framePending = true;
  g_pollStride = 1;
  g_pollsToClock = 1;
  g_lastPollClockMs = 0;
}

}  // namespace plat
