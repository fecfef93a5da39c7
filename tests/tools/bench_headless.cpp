// The whole program headless on one table, as the benchmark runs it: the real
// program entry with scripted keys (tag the first five fields, Enter, "N" to
// the viewer question), real file I/O in the current folder and the virtual
// clock, so the box animation and beeps cost nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "app/driver.h"
#include "platform/backend.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_headless TABLE\n");
    return 64;
  }
  plat::HeadlessReset();
  std::vector<plat::ScriptedKey> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(plat::Key(' '));
  keys.push_back(plat::Key('\r'));
  keys.push_back(plat::Key('N'));
  plat::ScriptKeys(keys);
  plat::HeadlessRun run = plat::RunHeadless({argv[1]}, KarveloProgram);
  if (run.exitCode != 0) {
    std::fprintf(stderr, "bench_headless: exit code %d\n%s", run.exitCode, run.stdoutText.c_str());
    for (int r = 1; r <= 25; ++r) std::fprintf(stderr, "%s\n", plat::ScreenRow(r).c_str());
  }
  // The virtual clock only moves for the program's fixed delays (the box
  // animation, beeps) and idle key polls: report it so the benchmark can show
  // what a real terminal spends waiting.
  std::printf("virtual_ms=%llu\n", static_cast<unsigned long long>(plat::NowMs()));
  return run.exitCode;
}
