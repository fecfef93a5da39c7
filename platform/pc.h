#pragma once
// The PC as the rest of the system sees it: screen memory, the BIOS answers,
// the console driver, the keyboard, the timer and the speaker. Linux stands in
// for all of it; the terminal (or the headless test backend) is only where
// screen memory is shown and keys come from.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

// ---- Screen memory -------------------------------------------------------
// 80 columns of 2-byte cells (character, attribute); cell (col,row), both from
// 1, is at byte offset (row-1)*160 + (col-1)*2. The block is as large as the
// PC's colour text memory, so writes that run past row 25 land in memory that
// is simply never shown.
constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr size_t kVideoBytes = 0x8000;
uint8_t* ScreenMemory();
inline size_t CellOffset(int col, int row) { return size_t(row - 1) * 160 + size_t(col - 1) * 2; }

// ---- Cursor shapes -----------------------------------------------------------
// The start scan line in the high byte, the end line in the low one. Bit 5
// of the start line hides the cursor; a start line well above the end line
// is the insert shape.
inline constexpr uint16_t kHiddenCursor = 0x2020;
inline constexpr uint16_t kNormalCursor = 0x0607;      // colour adapters
inline constexpr uint16_t kInsertCursor = 0x0407;
inline constexpr uint16_t kMonoNormalCursor = 0x0C0D;  // video mode 7
inline constexpr uint16_t kMonoInsertCursor = 0x070D;

// ---- BIOS answers ----------------------------------------------------------
// What the video BIOS, the BIOS data area and the display ports answer. The
// defaults describe a VGA in colour text mode 3 with no multitasker; the
// terminal start-up switches to mode 7 for a monochrome terminal; tests may set
// any field to drive the detection logic above.
struct BiosAnswers {
  uint8_t videoMode = 3;          // INT 10h AH=0Fh
  bool dccSupported = true;       // INT 10h AX=1A00h answers with AL=1Ah
  uint8_t dccActive = 0x08;       // BL of that call: 08h VGA colour
  bool egaPresent = true;         // INT 10h AH=12h BL=10h changes BL
  uint8_t egaMono = 0;            // BH of that call
  uint16_t crtPort = 0x3D4;       // word at 0040h:0063h
  bool monoStatusToggles = false; // bit 7 of port 3BAh changes
  uint8_t monoStatusBits45 = 0;   // bits 4-5 of port 3BAh
  uint8_t rowsByte = 24;          // byte at 0040h:0084h (rows - 1)
  uint16_t cursorShape = kNormalCursor;  // current cursor shape
  bool multitasker = false;       // INT 10h AH=FEh returns another buffer
  uint32_t monoRetraceReads = 0;  // counts status-port reads (for tests)
};
BiosAnswers& Bios();

// The cursor shape as set through INT 10h AH=01h (see the shapes above).
void SetCursorShape(uint16_t shape);
uint16_t CursorShape();

// ---- Timer -------------------------------------------------------------------
// BIOS tick count: 18.2 ticks a second since start, from a monotonic clock
// (or the virtual clock of the headless backend).
uint32_t TickCount();
uint64_t NowMs();          // milliseconds of the same clock
void DelayMs(unsigned ms); // shows the screen, then waits

// ---- Speaker --------------------------------------------------------------
// A tone started after a stop rings the terminal bell once; tone timing is
// kept by the caller's delays.
void SoundOn(unsigned hz);
void SoundOff();
int BellCount();  // bells rung so far (for tests)

// ---- Keyboard (BIOS level) ----------------------------------------------------
// A keystroke is (scan << 8) | character. Extended keys have character 0.
// Ctrl+Break is noted by the driver and reported through BreakPending().
bool KeyWaiting();       // never blocks
uint16_t ReadKeystroke();// blocks until a keystroke is there
bool BreakPending();     // Ctrl+Break was pressed and not yet acted on
void ClearBreak();
void DiscardKeystrokes();// empties the keyboard buffer

// ---- Console driver -----------------------------------------------------------
// Output window (absolute, inclusive), cursor relative to it, current text
// attribute; everything is written into screen memory.
struct ConsoleWindow { uint8_t left = 1, top = 1, right = 80, bottom = 25; };
ConsoleWindow GetWindow();
void SetWindow(int left, int top, int right, int bottom);  // ignored when invalid
int WhereX();                  // cursor column, window-relative
int WhereY();                  // cursor row, window-relative
void GotoXY(int x, int y);     // window-relative; outside the window: no move
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
void ClrScr();                 // clears the window in TextAttr, cursor to 1,1
void ClrEol();                 // clears from the cursor to the window's right edge
void InsLine();                // inserts a blank line at the cursor row
void DelLine();
// Writes bytes at the cursor: 7 rings the bell, 8 backspaces, 10 moves down a
// row (scrolling at the bottom), 13 returns to column 1; other bytes are
// written in TextAttr, wrapping past the right edge and scrolling the window.
void Write(std::string_view bytes);
void WriteLn(std::string_view bytes = {});
// Absolute cursor position of the hardware cursor (for presenting).
int CursorCol();
int CursorRow();

// ---- Presenting -------------------------------------------------------------
// Screen memory reaches the terminal here: at every key wait and delay, and
// otherwise at most every 30 ms or so. Cheap to call per record.
void Present();        // when a frame is due
void PresentNow();     // at once
// Polled by long loops: acts on Ctrl+Break and on signals from outside.
void Poll();

}  // namespace plat
