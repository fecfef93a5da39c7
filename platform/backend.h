#pragma once
// The two backends behind the PC interfaces of pc.h: a real terminal (ncursesw)
// and a headless one for tests, with scripted keys and a virtual clock.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using ProgramMain = int (*)();

// ---- Terminal backend -----------------------------------------------------------
// Checks that standard input and output are a usable terminal (a message on
// standard error and exit code 1 otherwise), sets it up, runs `program`,
// and restores the terminal on every way out.
int RunInTerminal(int argc, char** argv, ProgramMain program);

// ---- Headless backend -----------------------------------------------------------
// One scripted keystroke: (scan << 8) | character, available once the virtual
// clock has reached `atMs` (0: at once).
struct ScriptedKey {
  uint16_t code = 0;
  uint64_t atMs = 0;
};
// Key helpers for scripts.
ScriptedKey Key(char c);                 // a character key
ScriptedKey Scan(uint8_t scan);          // an extended key (character 0)
constexpr uint16_t kCtrlBreak = 0xFFFF;  // Ctrl+Break (Ctrl+C on a terminal)

struct HeadlessRun {
  int exitCode = -1;
  std::string stdoutText;  // what the run time's report and batch output wrote
};

// Resets every piece of platform state (screen memory cleared to blanks on
// light grey, cursor at 1,1, mode 3 VGA, clock at 0, heap unlimited, exit
// chain empty, no keys) and makes the headless backend current.
void HeadlessReset();
void ScriptKeys(const std::vector<ScriptedKey>& keys);
void ScriptText(const std::string& text);  // each byte as a character key
size_t KeysLeft();
// Runs `program` as the real main would, with these arguments (after the
// program name), catching the end of the process. Keys must be scripted
// before; running out of keys fails the run at once (exit code -2 and a
// gtest-visible message on stderr) rather than hanging.
HeadlessRun RunHeadless(const std::vector<std::string>& args, ProgramMain program);
// Sets the arguments and environment overrides seen by ArgCount/Arg/GetEnv.
void SetArgs(const std::vector<std::string>& args);
void SetEnv(const std::string& name, const std::string& value);  // headless only
void AdvanceClock(uint64_t ms);

// Screen memory as pictures. ScreenRow: row r (1-based) as UTF-8, every cell
// through the code page 437 glyph table (so a test can write "╔══╗"), with
// trailing blanks removed. AttrRow: the 80 attributes as 160 upper-case hex
// digits ("1F1F...").
std::string ScreenRow(int row);
std::string ScreenRowRaw(int row);        // the 80 character bytes
std::string AttrRow(int row);
// Called at every DelayMs of the headless backend (after the virtual clock
// moved on), so a test can take a picture of each step of an animation.
void SetDelayObserver(void (*observer)(unsigned ms));
uint8_t CellChar(int col, int row);
uint8_t CellAttr(int col, int row);

bool IsHeadless();

// The code page 437 glyph of a byte as UTF-8 (0 and 255 shown as a blank,
// 01h-1Fh and 7Fh as their PC symbols), and the reverse for decoding input:
// the byte for a Unicode code point, or -1 when code page 437 has none.
const char* Cp437ToUtf8(uint8_t byte);
int UnicodeToCp437(uint32_t codepoint);

}  // namespace plat
