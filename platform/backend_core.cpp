// The backend in use, and presenting screen memory through it: throttled for
// the many calls of long work, forced before key waits and delays.
#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/pc.h"

namespace plat {
namespace {

constexpr uint64_t kFrameMs = 30;

Backend g_backend = HeadlessBackend();
uint64_t g_lastFrameMs = 0;
uint64_t g_lastInputPollMs = 0;
bool g_framePending = true;  // nothing shown yet: the first Present shows

}  // namespace

Backend& CurrentBackend() { return g_backend; }

void SetBackend(const Backend& b) {
  g_backend = b;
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
// record stays cheap; the headless backend's script costs nothing to check.
void Poll() {
  ActOnEvents();
  uint64_t now = g_backend.nowMs();
  if (IsHeadless() || now - g_lastInputPollMs >= kFrameMs) {
    g_lastInputPollMs = now;
    g_backend.pollInput(false);
    ActOnEvents();
  }
}

void ResetPresenting() {
  g_lastFrameMs = 0;
  g_lastInputPollMs = 0;
  g_framePending = true;
}

}  // namespace plat
