// The PC speaker, stood in for by the terminal bell: one ring per tone.
#include "platform/backend_internal.h"
#include "platform/pc.h"

namespace plat {
namespace {

int g_bells = 0;
bool g_toneOn = false;

}  // namespace

void RingBell() {
  ++g_bells;
  if (CurrentBackend().bell) CurrentBackend().bell();
}

// A tone already sounding (a new pitch without a stop) does not ring again.
void SoundOn(unsigned hz) {
  (void)hz;
  if (g_toneOn) return;
  g_toneOn = true;
  RingBell();
}

void SoundOff() { g_toneOn = false; }

int BellCount() { return g_bells; }

void ResetSpeaker() {
  g_bells = 0;
  g_toneOn = false;
}

}  // namespace plat
