// The headless backend: no terminal, keys from a script, a virtual clock
// that only moves when the program waits, and screen memory as pictures.
#include "platform/backend.h"

#include "platform/backend_internal.h"
#include "platform/pc.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>

namespace plat {
namespace {

// An empty key poll lets this much virtual time pass, so a loop that waits
// for a time-out or for a key gets there.
constexpr uint64_t kIdleStepMs = 5;
// This much virtual time of empty polls with the script used up fails the
// run: the program waits for a key that no script gives it.
constexpr uint64_t kIdleLimitMs = 10 * 60 * 1000;

std::deque<ScriptedKey> g_script;
uint64_t g_clockMs = 0;
uint64_t g_idleMs = 0;  // virtual time of empty polls since the last key
std::string g_stdout;
void (*g_delayObserver)(unsigned) = nullptr;

[[noreturn]] void OutOfKeys() {
  fprintf(stderr, "headless: out of scripted keys\n");
  fflush(stderr);
  throw ProgramExit{-2};
}

// Moves the keys that are due into the keyboard buffer. Ctrl+Break is
// delivered only once the keys typed before it have been read, as it would
// be when the user presses it after them.
void TakeDueKeys() {
  while (!g_script.empty() && g_script.front().atMs <= g_clockMs) {
    ScriptedKey k = g_script.front();
    if (k.code == kCtrlBreak) {
      if (KeystrokesWaiting() != 0) return;
      g_script.pop_front();
      g_idleMs = 0;
      NoteBreak();
      return;
    }
    g_script.pop_front();
    g_idleMs = 0;
    PushKeystroke(k.code);
  }
}

void HeadlessPollInput(bool block) {
  TakeDueKeys();
  if (!block || KeystrokesWaiting() != 0 || BreakPending()) return;
  if (g_script.empty()) OutOfKeys();
  // Only later keys: the wait lasts until the next one.
  if (g_script.front().atMs > g_clockMs) g_clockMs = g_script.front().atMs;
  TakeDueKeys();
}

void HeadlessIdle() {
  g_clockMs += kIdleStepMs;
  g_idleMs += kIdleStepMs;
  if (g_script.empty() && g_idleMs > kIdleLimitMs) OutOfKeys();
}

// Screen memory as last presented: what a terminal would show.
uint8_t g_shown[kRows * kCols * 2];

void HeadlessPresent(bool) { std::copy(ScreenMemory(), ScreenMemory() + sizeof g_shown, g_shown); }
uint64_t HeadlessNowMs() { return g_clockMs; }

void HeadlessSleepMs(unsigned ms) {
  g_clockMs += ms;
  if (g_delayObserver) g_delayObserver(ms);
}

void HeadlessBell() {}
void HeadlessRestore() {}
void HeadlessReport(const char* line) {
  g_stdout += line;
  g_stdout += '\n';
}

bool IsHeadlessBackend(const Backend& b) { return b.pollInput == HeadlessPollInput; }

}  // namespace

Backend HeadlessBackend() {
  Backend b;
  b.pollInput = HeadlessPollInput;
  b.present = HeadlessPresent;
  b.nowMs = HeadlessNowMs;
  b.sleepMs = HeadlessSleepMs;
  b.bell = HeadlessBell;
  b.restore = HeadlessRestore;
  b.idle = HeadlessIdle;
  b.report = HeadlessReport;
  return b;
}

bool IsHeadless() { return IsHeadlessBackend(CurrentBackend()); }

void HeadlessReset() {
  SetBackend(HeadlessBackend());
  ResetScreenMemory();
  ResetConsole();
  ResetKeyboardBuffer();
  ResetPresenting();
  ResetSpeaker();
  ResetProcess();
  ResetHeap();
  g_script.clear();
  g_clockMs = 0;
  g_idleMs = 0;
  g_stdout.clear();
  g_delayObserver = nullptr;
  std::fill(std::begin(g_shown), std::end(g_shown), uint8_t(0));
}

ScriptedKey Key(char c) { return ScriptedKey{uint16_t(uint8_t(c)), 0}; }
ScriptedKey Scan(uint8_t scan) { return ScriptedKey{uint16_t(scan << 8), 0}; }

void ScriptKeys(const std::vector<ScriptedKey>& keys) {
  g_idleMs = 0;
  for (const ScriptedKey& k : keys) g_script.push_back(k);
}

void ScriptText(const std::string& text) {
  g_idleMs = 0;
  for (char c : text) g_script.push_back(Key(c));
}

// Keys not yet read: those still in the script and those in the buffer.
size_t KeysLeft() { return g_script.size() + KeystrokesWaiting(); }

void AdvanceClock(uint64_t ms) { g_clockMs += ms; }

HeadlessRun RunHeadless(const std::vector<std::string>& args, ProgramMain program) {
  HeadlessRun run;
  SetArgs(args);
  g_stdout.clear();
  run.exitCode = RunToEnd(program);
  run.stdoutText = g_stdout;
  run.closingMessage = ClosingMessage();
  return run;
}

std::string ScreenRow(int row) {
  std::string raw = ScreenRowRaw(row);
  size_t end = raw.find_last_not_of(' ');
  raw.resize(end == std::string::npos ? 0 : end + 1);
  std::string out;
  for (char c : raw) out += Cp437ToUtf8(uint8_t(c));
  // A trailing 00h or FFh shows as a blank too: trim those as well.
  size_t last = out.find_last_not_of(' ');
  out.resize(last == std::string::npos ? 0 : last + 1);
  return out;
}

std::string ShownRow(int row) {
  std::string out;
  if (row < 1 || row > kRows) return out;
  for (int c = 1; c <= kCols; ++c) out += Cp437ToUtf8(g_shown[CellOffset(c, row)]);
  size_t last = out.find_last_not_of(' ');
  out.resize(last == std::string::npos ? 0 : last + 1);
  return out;
}

std::string ScreenRowRaw(int row) {
  std::string out;
  if (row < 1 || size_t(row) * 160 > kVideoBytes) return out;
  for (int c = 1; c <= kCols; ++c) out += char(ScreenMemory()[CellOffset(c, row)]);
  return out;
}

std::string AttrRow(int row) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (row < 1 || size_t(row) * 160 > kVideoBytes) return out;
  for (int c = 1; c <= kCols; ++c) {
    uint8_t a = ScreenMemory()[CellOffset(c, row) + 1];
    out += kHex[a >> 4];
    out += kHex[a & 15];
  }
  return out;
}

void SetDelayObserver(void (*observer)(unsigned ms)) { g_delayObserver = observer; }

namespace {
bool OnScreen(int col, int row) { return col >= 1 && col <= kCols && row >= 1 && size_t(row) * 160 <= kVideoBytes; }
}  // namespace

uint8_t CellChar(int col, int row) { return OnScreen(col, row) ? ScreenMemory()[CellOffset(col, row)] : 0; }
uint8_t CellAttr(int col, int row) { return OnScreen(col, row) ? ScreenMemory()[CellOffset(col, row) + 1] : 0; }

}  // namespace plat
