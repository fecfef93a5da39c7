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
// clock has reached `atMs` (0: at once). The virtual clock moves only when the
// program waits: DelayMs adds its time, a key poll (KeyWaiting) that finds
// nothing adds 5 ms, a blocking read with only later keys jumps to the next
// one, and AdvanceClock adds what the test says. A scripted Ctrl+Break is
// delivered once the keys before it have been read; it is then acted on at the
// next key poll or read, console output, delay or Poll().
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
  // What the run time's report wrote: each "Runtime error N at WHERE." line
  // with "\n" (the line is on screen as well).
  std::string stdoutText;
  std::string closingMessage;  // ClosingMessage() at the end
};

// Resets every piece of platform state (screen memory cleared to blanks on
// light grey, cursor at 1,1, mode 3 VGA, clock at 0, heap unlimited, exit
// chain empty, no keys) and makes the headless backend current.
void HeadlessReset();
void ScriptKeys(const std::vector<ScriptedKey>& keys);
void ScriptText(const std::string& text);  // each byte as a character key
// Keys not read yet: those still in the script and those waiting in the
// keyboard buffer.
size_t KeysLeft();
// Runs `program` as the real main would, with these arguments (after the
// program name), catching the end of the process: a normal return runs the
// exit steps and gives the returned code, an end through Halt gives its code.
// Keys must be scripted before. Running out of keys fails the run at once
// rather than hanging: a blocking read with the script used up, or ten
// virtual minutes of empty key polls after it, writes "headless: out of
// scripted keys" on stderr and throws ProgramExit{-2} (exit code -2; the exit
// steps do not run). A signal noted in headless ends with 128 + its number.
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
// Row r as the screen was last presented (what a terminal would show now),
// in the same form as ScreenRow; blank before the first frame.
std::string ShownRow(int row);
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
