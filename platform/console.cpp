// The console driver: an output window on screen memory with a cursor
// relative to it and a current text attribute, as a PC console unit keeps.
#include "platform/backend_internal.h"
#include "platform/pc.h"

namespace plat {
namespace {

// Bounds are absolute, 1-based and inclusive. Every cursor move below stays within them, so Write
// can store at the cursor without a range check.
ConsoleWindow g_win;
int g_col = 1;  // absolute cursor position
int g_row = 1;
uint8_t g_attr = 0x07;

uint8_t* Cell(int col, int row) { return ScreenMemory() + CellOffset(col, row); }

// Blanks take the current attribute, so clearing or scrolling paints the vacated cells in the
// colour set last.
void BlankCells(int row, int fromCol, int toCol) {
  for (int c = fromCol; c <= toCol; ++c) {
    uint8_t* p = Cell(c, row);
    p[0] = 0x20;
    p[1] = g_attr;
  }
}

void CopyRow(int fromRow, int toRow) {
  for (int c = g_win.left; c <= g_win.right; ++c) {
    const uint8_t* s = Cell(c, fromRow);
    uint8_t* d = Cell(c, toRow);
    d[0] = s[0];
    d[1] = s[1];
  }
}

// Rows `fromRow`+1..bottom move up one; the bottom row becomes blank.
void ShiftUp(int fromRow) {
  // Top down, so each row is read before it is overwritten; with `fromRow` at the bottom nothing
  // moves and that row is just blanked.
  for (int r = fromRow; r < g_win.bottom; ++r) CopyRow(r + 1, r);
  BlankCells(g_win.bottom, g_win.left, g_win.right);
}

void LineFeed() {
  // The column stays as it is; only byte 13 or a wrap returns it to the left edge.
  if (g_row < g_win.bottom) ++g_row;
  else ShiftUp(g_win.top);
}

}  // namespace

ConsoleWindow GetWindow() { return g_win; }

void SetWindow(int left, int top, int right, int bottom) {
  // A window that does not fit is ignored whole, leaving the old window and cursor.
  if (left < 1 || top < 1 || right > kCols || bottom > kRows || left > right || top > bottom) return;
  g_win.left = uint8_t(left);
  g_win.top = uint8_t(top);
  g_win.right = uint8_t(right);
  g_win.bottom = uint8_t(bottom);
  g_col = left;
  g_row = top;
}

int WhereX() { return g_col - g_win.left + 1; }
int WhereY() { return g_row - g_win.top + 1; }

void GotoXY(int x, int y) {
  // Relative to the window: with columns 11 to 20, x runs from 1 to 10 and x = 3 gives column 13.
  if (x < 1 || y < 1 || x > g_win.right - g_win.left + 1 || y > g_win.bottom - g_win.top + 1) return;
  g_col = g_win.left + x - 1;
  g_row = g_win.top + y - 1;
}

uint8_t TextAttr() { return g_attr; }
void SetTextAttr(uint8_t attr) { g_attr = attr; }

void ClrScr() {
  for (int r = g_win.top; r <= g_win.bottom; ++r) BlankCells(r, g_win.left, g_win.right);
  g_col = g_win.left;
  g_row = g_win.top;
}

void ClrEol() { BlankCells(g_row, g_col, g_win.right); }

void InsLine() {
  // Bottom up, the reverse of ShiftUp, or the cursor's row would be copied into all those below.
  for (int r = g_win.bottom; r > g_row; --r) CopyRow(r - 1, r);
  BlankCells(g_row, g_win.left, g_win.right);
}

void DelLine() { ShiftUp(g_row); }

void Write(std::string_view bytes) {
  ActOnEvents();
  for (char ch : bytes) {
    uint8_t b = uint8_t(ch);
    switch (b) {
      case 7:
        RingBell();
        break;
      case 8:
        if (g_col > g_win.left) --g_col;
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        g_col = g_win.left;
        break;
      default: {
        uint8_t* p = Cell(g_col, g_row);
        p[0] = b;
        p[1] = g_attr;
        // The wrap comes at once, not with the next character, so filling the bottom right cell
        // scrolls the window.
        if (++g_col > g_win.right) {
          g_col = g_win.left;
          LineFeed();
        }
      }
    }
  }
}

void WriteLn(std::string_view bytes) {
  Write(bytes);
  // After text that exactly fills a row the cursor has already wrapped, so this leaves an empty
  // row.
  Write("\r\n");
}

int CursorCol() { return g_col; }
int CursorRow() { return g_row; }

void ResetConsole() {
  g_win = ConsoleWindow{};
  g_col = 1;
  g_row = 1;
  g_attr = 0x07;
}

}  // namespace plat
