// The pick list on a large folder, as the benchmark times it: the whole
// program headless in the current folder without arguments, so it offers
// every *.DBF table; then one letter jump per argument and Esc. Prints the
// time from the start of the program to the list on screen (the first key
// wait) and, for each letter, the time to the next key wait.
// The title screen's delays are on the virtual clock and cost nothing.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/driver.h"
#include "platform/backend.h"
#include "platform/pc.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each key wait of the list. The scripted keys are there at once, so the
// time between two waits is the work the key caused.
std::vector<Clock::time_point> waits;

void Stamp() { waits.push_back(Clock::now()); }

int ProgramWithStamps() {
  StartUp();
  Widgets widgets;
  widgets.pickList.Window().keyWait = Stamp;
  RunProgram(widgets);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_picklist LETTERS (run in the folder of the tables)\n");
    return 64;
  }
  std::string letters = argv[1];
  plat::HeadlessReset();
  std::vector<plat::ScriptedKey> keys;
  for (char c : letters) keys.push_back(plat::Key(c));
  keys.push_back(plat::Key('\x1b'));
  plat::ScriptKeys(keys);
  Clock::time_point start = Clock::now();
  plat::HeadlessRun run = plat::RunHeadless({}, ProgramWithStamps);
  if (run.exitCode != 0 || waits.size() != letters.size() + 1) {
    std::fprintf(stderr, "bench_picklist: exit code %d, %zu key waits\n", run.exitCode, waits.size());
    for (int r = 1; r <= 25; ++r) std::fprintf(stderr, "%s\n", plat::ScreenRow(r).c_str());
    return run.exitCode == 0 ? 1 : run.exitCode;
  }
  std::printf("up_ms=%.3f\n", Ms(waits[0] - start));
  for (size_t i = 1; i < waits.size(); ++i)
    std::printf("jump_%c_ms=%.3f\n", letters[i - 1], Ms(waits[i] - waits[i - 1]));
  return 0;
}
