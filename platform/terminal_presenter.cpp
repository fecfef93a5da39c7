// Screen memory on the terminal through ncursesw: each cell with its code
// page 437 glyph and its attribute as colours (or monochrome renditions),
// only the cells changed since the last frame, and the cursor in its shape.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace plat::term {
namespace {

int g_ttyFd = 0;
bool g_utf8 = true;
bool g_colors16 = false;
wchar_t g_glyph[256];           // UTF-8 locale: the glyph of each byte
uint8_t g_shown[kRows][kCols * 2];  // cells as last drawn
bool g_shownValid = false;
int g_cursorVisibility = -1;    // as last given to curs_set

// Rendition of each attribute byte.
struct Look {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool invisible = false;
};
Look g_look[256];

// ASCII stand-ins for everything but the frames outside a UTF-8 locale.
constexpr char kLowAscii[] = " oo****.*o*MF##*><|!PS_|^v><L-^v";               // 00h-1Fh
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?" "?!<>"  // 80h-AFh
    "###"                                               // B0h-B2h (B3h-DAh: frames)
    "#_||-"                                             // DBh-DFh
    "aBGpSsutFTOd8fen=+><||/~o..vn2# ";                 // E0h-FFh
// Frame characters B3h-DAh: | - and corners (a top-left, b top-right,
// c bottom-left, d bottom-right), tees (l left, r right, t top, u bottom), p cross.
constexpr char kFrames[] = "VrrrbbrVbdddbcutlHpllcautlHpuuttccaappda";
static_assert(sizeof kLowAscii == 0x20 + 1 && sizeof kFrames == 0xDA - 0xB3 + 1 + 1 &&
              sizeof kHighAscii == 0x80 - (0xDA - 0xB3 + 1) + 1);

bool IsFrame(uint8_t c) { return c >= 0xB3 && c <= 0xDA; }

char FrameAscii(uint8_t c) {
  char k = kFrames[c - 0xB3];
  return k == 'V' ? '|' : k == 'H' ? '-' : '+';
}

chtype FrameAcs(uint8_t c) {
  switch (kFrames[c - 0xB3]) {
    case 'V': return ACS_VLINE;
    case 'H': return ACS_HLINE;
    case 'a': return ACS_ULCORNER;
    case 'b': return ACS_URCORNER;
    case 'c': return ACS_LLCORNER;
    case 'd': return ACS_LRCORNER;
    case 'l': return ACS_LTEE;
    case 'r': return ACS_RTEE;
    case 't': return ACS_TTEE;
    case 'u': return ACS_BTEE;
    default: return ACS_PLUS;
  }
}

char AsciiOf(uint8_t c) {
  if (c < 0x20) return kLowAscii[c];
  if (c < 0x7F) return char(c);
  if (c == 0x7F) return '^';
  if (IsFrame(c)) return FrameAscii(c);
  if (c < 0xB3) return kHighAscii[c - 0x80];
  return kHighAscii[c - 0x80 - (0xDA - 0xB3 + 1)];
}

// PC colour numbers (1 blue, 4 red, ...) to the terminal's (1 red, 4 blue).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair number of a foreground (0-15, or 0-7 with bold for bright) and
// background (0-7): pair 0 is the terminal's own and cannot be set, so black
// on black, which shows nothing, is drawn as blanks in light grey on black.
short PairNumber(int fg, int bg) { return short(fg * 8 + bg); }

void PrepareColors() {
  start_color();
  g_colors16 = COLORS >= 16 && COLOR_PAIRS >= 16 * 8;
  int fgCount = g_colors16 ? 16 : 8;
  for (int fg = 0; fg < fgCount; ++fg)
    for (int bg = 0; bg < 8; ++bg)
      if (fg != 0 || bg != 0)
        init_pair(PairNumber(fg, bg), short(kCursesColor[fg & 7] + (fg & 8)), kCursesColor[bg]);
  for (int a = 0; a < 256; ++a) {
    int fg = a & 0x0F, bg = (a >> 4) & 7;
    int base = g_colors16 ? fg : fg & 7;
    Look& l = g_look[a];
    l.attrs = (!g_colors16 && (fg & 8)) ? A_BOLD : A_NORMAL;
    l.pair = PairNumber(base, bg);
    if (l.pair == 0) {
      l.pair = PairNumber(7, 0);
      if (fg == 0) l.invisible = true;
      else l.attrs = A_DIM;  // dark grey on black with eight colours
    }
    if (a & 0x80) l.attrs |= A_BLINK;
  }
}

// A monochrome adapter: non-display (no foreground, no background), reverse
// (light background), underline (foreground 1 on black), each intense with
// bit 3 and blinking with bit 7.
void PrepareMono() {
  for (int a = 0; a < 256; ++a) {
    int fg = a & 7, bg = (a >> 4) & 7;
    Look& l = g_look[a];
    l.pair = 0;
    l.invisible = fg == 0 && bg == 0;
    l.attrs = A_NORMAL;
    if (bg == 7) l.attrs |= A_REVERSE;
    else if (fg == 1 && bg == 0) l.attrs |= A_UNDERLINE;
    if (a & 0x08) l.attrs |= A_BOLD;
    if (a & 0x80) l.attrs |= A_BLINK;
  }
}

void DrawCell(int col, int row, uint8_t ch, uint8_t attr) {
  const Look& l = g_look[attr];
  if (l.invisible) ch = ' ';
  if (g_utf8) {
    wchar_t text[2] = {g_glyph[ch], 0};
    cchar_t cell;
    setcchar(&cell, text, l.attrs, l.pair, nullptr);
    mvadd_wch(row - 1, col - 1, &cell);
  } else {
    chtype c = IsFrame(ch) ? FrameAcs(ch) : chtype(uint8_t(AsciiOf(ch)));
    mvaddch(row - 1, col - 1, c | l.attrs | COLOR_PAIR(l.pair));
  }
}

void DrawChangedCells() {
  const uint8_t* mem = ScreenMemory();
  int rows = std::min(kRows, LINES), cols = std::min(kCols, COLS);
  for (int r = 1; r <= rows; ++r) {
    const uint8_t* line = mem + CellOffset(1, r);
    uint8_t* shown = g_shown[r - 1];
    for (int c = 1; c <= cols; ++c) {
      size_t at = size_t(c - 1) * 2;
      if (g_shownValid && line[at] == shown[at] && line[at + 1] == shown[at + 1]) continue;
      DrawCell(c, r, line[at], line[at + 1]);
      shown[at] = line[at];
      shown[at + 1] = line[at + 1];
    }
  }
  // Cells outside a shrunken terminal are drawn once it has grown again.
  g_shownValid = rows == kRows && cols == kCols;
}

// curs_set: 0 hidden (2020h, or bit 5 of the start line), 2 very visible for
// the insert shape (start line well above the end line), 1 normal.
void PlaceCursor() {
  uint16_t shape = CursorShape();
  int start = shape >> 8, end = shape & 0xFF;
  int visibility = (start & 0x20) ? 0 : (end - start >= 3 ? 2 : 1);
  int x = CursorCol() - 1, y = CursorRow() - 1;
  if (x < 0 || y < 0 || x >= std::min(kCols, COLS) || y >= std::min(kRows, LINES)) visibility = 0;
  if (visibility != 0) move(y, x);
  if (visibility != g_cursorVisibility) {
    // A terminal without a very visible cursor shows the normal one.
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    g_cursorVisibility = visibility;
  }
}

}  // namespace

void PresenterStart(int ttyFd, bool utf8, bool mono) {
  g_ttyFd = ttyFd;
  g_utf8 = utf8;
  for (int b = 0; b < 256; ++b) {
    wchar_t w = wchar_t(DecodeUtf8(Cp437ToUtf8(uint8_t(b))).codePoint);
    // A glyph the terminal would not draw one column wide gets its stand-in.
    if (utf8 && wcwidth(w) != 1) w = wchar_t(AsciiOf(uint8_t(b)));
    g_glyph[b] = w;
  }
  if (mono) PrepareMono();
  else PrepareColors();
  g_shownValid = false;
  g_cursorVisibility = -1;
  erase();
}

void PresentFrame() {
  if (TakeResize()) FollowResize(g_ttyFd);
  DrawChangedCells();
  PlaceCursor();
  refresh();
}

void FollowResize(int ttyFd) {
  winsize ws{};
  if (ioctl(ttyFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  clear();
  g_shownValid = false;
  g_cursorVisibility = -1;
}

void ShowSizeNotice(int cols, int rows, const char* quitKey) {
  char lines[3][96];
  snprintf(lines[0], sizeof lines[0], "KARVELO needs a terminal of at least 80 columns and 25 rows.");
  snprintf(lines[1], sizeof lines[1], "This terminal has %d columns and %d rows.", cols, rows);
  snprintf(lines[2], sizeof lines[2], "Please enlarge it, or press %s to quit.", quitKey);
  erase();
  int y = 0;
  int width = std::max(1, COLS);
  for (const char* line : lines) {
    int len = int(strlen(line));
    for (int at = 0; at < len && y < LINES; at += width, ++y) mvaddnstr(y, 0, line + at, width);
    ++y;
  }
  curs_set(0);
  g_cursorVisibility = 0;
  refresh();
}

std::string FinalScreenText(bool utf8) {
  std::string text;
  int last = std::clamp(CursorRow(), 1, kRows);
  const uint8_t* mem = ScreenMemory();
  for (int r = 1; r <= last; ++r) {
    std::string row;
    const uint8_t* line = mem + CellOffset(1, r);
    for (int c = 0; c < kCols; ++c) {
      uint8_t ch = line[c * 2];
      if (utf8) row += Cp437ToUtf8(ch);
      else row += AsciiOf(ch);
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (r < last || !row.empty()) text += row + "\n";
  }
  return text;
}

}  // namespace plat::term
