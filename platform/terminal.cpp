// The real-terminal backend: checks that there is a usable terminal, sets it
// up for full-screen work (raw keys, no echo, the locale's glyphs, colour or
// monochrome), runs the program, and undoes every step on every way out,
// leaving the final screen's rows in the terminal.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#undef bell  // a terminfo capability macro, and the name of a backend hook

#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/terminal_keys.h"

#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plat {
namespace {

constexpr int kInFd = 0;
constexpr int kOutFd = 1;
constexpr int kDefaultEscDelayMs = 25;
constexpr int kDeadReadsForGone = 3;
constexpr uint16_t kEscKey = 0x011B;

SCREEN* g_screen = nullptr;
bool g_active = false;   // full-screen mode is on
bool g_utf8 = true;
bool g_alternateScreen = true;  // the terminal keeps the shell's screen aside
termios g_saved{};       // the terminal modes found at start
KeyReader g_keys;
int g_escDelayMs = kDefaultEscDelayMs;
uint64_t g_lastByteMs = 0;
int g_deadReads = 0;
bool g_inputGone = false;

int Refuse(const char* problem, const char* detail = "") {
  fprintf(stderr, "karvelo: %s%s.\nKARVELO is a full-screen program: run it in a terminal of at least 80x25.\n",
          problem, detail);
  return 1;
}

bool CodesetIsUtf8(const char* codeset) {
  return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// The terminal type must be known to terminfo and able to address the
// cursor. Returns an empty text when it is, else the problem.
std::string CheckTerminalType(const char* name, bool* colors) {
  int err = 0;
  if (setupterm(name, kOutFd, &err) != OK) {
    if (err == -1) return "the terminfo database cannot be found";
    return std::string("the terminal type \"") + name + "\" (TERM) is not known to terminfo";
  }
  const char* cup = tigetstr("cup");
  bool hardcopy = tigetflag("hc") > 0, generic = tigetflag("gn") > 0;
  *colors = tigetnum("colors") >= 8 && tigetnum("pairs") >= 64 && tigetstr("setaf") != nullptr &&
            tigetstr("setaf") != reinterpret_cast<char*>(-1);
  std::string problem;
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1) || hardcopy || generic)
    problem = std::string("the terminal type \"") + name + "\" (TERM) cannot position the cursor";
  del_curterm(cur_term);
  return problem;
}

int EscDelayFromEnvironment() {
  const char* v = getenv("ESCDELAY");
  if (v == nullptr || *v == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  long ms = strtol(v, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return kDefaultEscDelayMs;
  return int(ms);
}

// Raw keys: Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+Backslash, Ctrl+V reach the program
// as bytes, CR stays CR, all eight bits arrive. The terminal's suspend key
// (Ctrl+Z) alone keeps its meaning: it sends SIGTSTP, as in any terminal
// program; NOFLSH keeps the keys typed before it and the output under way
// (a frame cut inside an escape sequence would garble the shell's screen).
void SetRawModes() {
  termios t{};
  if (tcgetattr(kInFd, &t) != 0) return;
  t.c_iflag &= ~tcflag_t(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  t.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
  t.c_lflag |= ISIG | NOFLSH;
  t.c_cc[VINTR] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(kInFd, TCSANOW, &t);
  def_prog_mode();
}

void UseMonochromeAdapter() {
  BiosAnswers& b = Bios();
  b.videoMode = 7;
  b.dccActive = 0x07;  // VGA with a monochrome display
  b.crtPort = 0x3B4;
  b.egaMono = 1;
  b.cursorShape = kMonoNormalCursor;
}

void PushKeys(const std::vector<uint16_t>& keys) {
  for (uint16_t k : keys) {
    if (k == kCtrlBreak) NoteBreak();
    else PushKeystroke(k);
  }
}

// Reads what the terminal has sent, without waiting, and decodes it; after
// the ESC wait a pending lone ESC becomes the Esc key.
void ReadAvailable(std::vector<uint16_t>& keys) {
  for (int i = 0; i < 64 && !g_inputGone; ++i) {
    pollfd p{kInFd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || p.revents == 0) break;
    char buf[256];
    ssize_t n = read(kInFd, buf, sizeof buf);
    if (n > 0) {
      g_deadReads = 0;
      g_lastByteMs = MonotonicMs();
      FeedKeys(g_keys, std::string_view(buf, size_t(n)), keys);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    // End of input or an error on a terminal that said it was readable: the
    // terminal has gone once this repeats.
    if (++g_deadReads >= kDeadReadsForGone) {
      g_inputGone = true;
      NoteInputGone();
    }
  }
  if (KeysPending(g_keys) && MonotonicMs() - g_lastByteMs >= uint64_t(g_escDelayMs))
    FlushKeys(g_keys, keys);
}

// Waits for input, a signal or a resize, or `timeoutMs` (-1: no limit). The
// signals that end a wait are blocked until ppoll unblocks them atomically,
// so one arriving just before the wait cannot be missed.
void WaitForInput(int timeoutMs, bool watchInput) {
  sigset_t old;
  term::BlockWakeSignals(&old);
  if (term::SignalSeen() == 0 && !term::ResizePending() && !term::ContinuedPending() && !term::SuspendPending()) {
    pollfd p{kInFd, POLLIN, 0};
    timespec ts{timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
    ppoll(watchInput ? &p : nullptr, watchInput ? 1 : 0, timeoutMs < 0 ? nullptr : &ts, &old);
  }
  term::RestoreSignalMask(old);
}

int EscWaitLeft() {
  if (!KeysPending(g_keys)) return -1;
  uint64_t since = MonotonicMs() - g_lastByteMs;
  return since >= uint64_t(g_escDelayMs) ? 0 : g_escDelayMs - int(since);
}

bool TooSmall() { return COLS < kCols || LINES < kRows; }

// Ctrl+Z or SIGTSTP: the terminal as it was found (its modes, the shell's
// screen), the stop, and on continuing our modes again; the caller redraws.
void Suspend() {
  endwin();
  tcsetattr(kInFd, TCSANOW, &g_saved);
  term::StopHere();
  reset_prog_mode();
}

enum class SizeWaitEnd { Large, Esc, CtrlC, Signal, InputGone };

// While the terminal is below 80x25: the notice, until it is large enough
// (or Esc when `escQuits`, Ctrl+C, a signal, the terminal gone). Other keys
// typed meanwhile answer nothing and are dropped.
SizeWaitEnd WaitWhileTooSmall(bool escQuits) {
  while (TooSmall()) {
    term::ShowSizeNotice(COLS, LINES, escQuits ? "Esc" : "Ctrl+C");
    WaitForInput(EscWaitLeft(), true);
    if (term::SignalSeen() != 0) return SizeWaitEnd::Signal;
    bool redraw = term::TakeResize();
    if (term::TakeSuspend()) {
      Suspend();
      redraw = true;
    }
    if (term::TakeContinued()) {
      reset_prog_mode();
      redraw = true;
    }
    if (redraw) term::FollowResize(kOutFd);
    std::vector<uint16_t> keys;
    ReadAvailable(keys);
    if (g_inputGone) return SizeWaitEnd::InputGone;
    for (uint16_t k : keys) {
      if (k == kCtrlBreak) return SizeWaitEnd::CtrlC;
      if (k == kEscKey && escQuits) return SizeWaitEnd::Esc;
    }
  }
  return SizeWaitEnd::Large;
}

// What happened to the terminal since the last look: a stop asked for, a
// continue after a stop from outside (SIGSTOP; the shell may have put its
// own modes back), a new size. Below 80x25 the program waits under the
// notice; then everything is drawn again.
void FollowTerminal() {
  bool changed = false;
  if (term::TakeSuspend()) {
    Suspend();
    changed = true;
  }
  if (term::TakeContinued()) {
    reset_prog_mode();
    changed = true;
  }
  if (term::TakeResize()) changed = true;
  if (!changed) return;
  term::FollowResize(kOutFd);
  if (TooSmall()) {
    // A signal or a closed terminal is acted on by the program's next poll.
    if (WaitWhileTooSmall(false) == SizeWaitEnd::CtrlC) NoteBreak();
    term::FollowResize(kOutFd);
  }
  term::PresentFrame();
}

// ---- Backend hooks -------------------------------------------------------------

void TermPollInput(bool block) {
  if (!g_active) return;
  for (;;) {
    FollowTerminal();
    std::vector<uint16_t> keys;
    ReadAvailable(keys);
    PushKeys(keys);
    if (!block || !keys.empty() || g_inputGone || term::SignalSeen() != 0 || BreakPending()) return;
    WaitForInput(EscWaitLeft(), true);
  }
}

// Every call draws: Present has applied the frame limit already.
void TermPresent(bool /*force*/) {
  if (!g_active) return;
  FollowTerminal();
  term::PresentFrame();
}

// Waits out the delay; a signal from outside or Ctrl+Break cuts it short
// (the program is about to end), a resize repaints.
void TermSleepMs(unsigned ms) {
  uint64_t end = MonotonicMs() + ms;
  for (;;) {
    uint64_t now = MonotonicMs();
    if (now >= end || term::SignalSeen() != 0) return;
    if (g_active) {
      FollowTerminal();
      std::vector<uint16_t> keys;
      ReadAvailable(keys);
      PushKeys(keys);
      if (BreakPending() || g_inputGone) return;
    }
    WaitForInput(int(end - now), g_active);
  }
}

void TermBell() {
  if (g_active) beep();
}

// A terminal capability, or "" when the terminal has none.
std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? std::string() : std::string(s);
}

// A capability's text without its padding ("$<5>"), which only tputs
// understands; the terminals here need no delays.
std::string WithoutPadding(std::string s) {
  for (size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
    size_t end = s.find('>', at);
    if (end == std::string::npos) break;
    s.erase(at, end - at + 1);
  }
  return s;
}

// Without an alternate screen the final frame stays on the terminal: the
// cursor goes below its rows `text` (as FinalScreenText gives them), and
// what lies under them is cleared, as the rows printed after leaving an
// alternate screen would look.
std::string BelowTheFinalRows(const std::string& text) {
  std::string cup = Capability("cup");
  if (cup.empty()) return "\r\n";
  int rows = int(std::count(text.begin(), text.end(), '\n'));
  int last = std::max(LINES, 1) - 1;
  return WithoutPadding(tiparm(cup.c_str(), std::min(rows, last), 0)) +
         (rows > last ? "\r\n" : WithoutPadding(Capability("ed")));
}

void TermRestore() {
  if (!g_active) return;
  g_active = false;
  // The final frame first: a terminal without an alternate screen keeps what
  // was drawn last, so it must be what screen memory holds now.
  term::PresentFrame();
  std::string text = term::FinalScreenText(g_utf8);
  if (!g_alternateScreen) text = BelowTheFinalRows(text);
  curs_set(1);
  endwin();
  tcsetattr(kInFd, TCSANOW, &g_saved);
  term::ForgetTerminal();
  delscreen(g_screen);
  g_screen = nullptr;
  fwrite(text.data(), 1, text.size(), stdout);
  fflush(stdout);
}

void RestoreAtExit() { TermRestore(); }

// The run time's report line is written through the console as well, so the
// final screen printed at the end already holds it.
void TermReport(const char*) {}

// After the shut-down for a signal from outside.
void TermRaiseSignal(int sig) {
  TermRestore();
  term::RaiseDefault(sig);
}

// Sets up full-screen mode. Returns false (with a message) when ncurses
// cannot take the terminal.
bool StartFullScreen(bool colorTerminal) {
  g_escDelayMs = EscDelayFromEnvironment();
  g_screen = newterm(nullptr, stdout, stdin);
  if (g_screen == nullptr) return false;
  set_term(g_screen);
  g_alternateScreen = !Capability("smcup").empty();
  // The terminal's own size, whatever COLUMNS and LINES in the environment
  // say (ncurses would believe them).
  term::FollowResize(kOutFd);
  set_escdelay(g_escDelayMs);
  g_active = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  SetRawModes();
  // The screen as full-screen mode starts it: blanks on light grey, the
  // cursor at the top left, the adapter's answers at their defaults.
  ResetScreenMemory();
  ResetConsole();
  const char* noColor = getenv("NO_COLOR");
  bool mono = !colorTerminal || !has_colors() || (noColor != nullptr && *noColor != '\0');
  if (mono) UseMonochromeAdapter();
  term::PresenterStart(kOutFd, g_utf8, mono);
  return true;
}

}  // namespace

int RunInTerminal(int argc, char** argv, ProgramMain program) {
  if (!isatty(kInFd)) return Refuse("standard input is not a terminal");
  if (!isatty(kOutFd)) return Refuse("standard output is not a terminal");
  const char* termName = getenv("TERM");
  if (termName == nullptr || *termName == '\0') return Refuse("TERM is not set, so the terminal type is unknown");
  bool colorTerminal = false;
  std::string problem = CheckTerminalType(termName, &colorTerminal);
  if (!problem.empty()) return Refuse(problem.c_str());

  setlocale(LC_ALL, "");
  g_utf8 = CodesetIsUtf8(nl_langinfo(CODESET));
  g_keys.utf8 = g_utf8;
  tcgetattr(kInFd, &g_saved);
  term::InstallSignalHandlers(kInFd, kOutFd, g_saved);
  atexit(RestoreAtExit);
  if (!StartFullScreen(colorTerminal)) return Refuse("the terminal cannot be set up for full-screen use");
  // A terminal below 80x25 before the program runs: Esc gives up (1),
  // Ctrl+C ends as it does everywhere (255 and "^C").
  switch (WaitWhileTooSmall(true)) {
    case SizeWaitEnd::Large:
      break;
    case SizeWaitEnd::Esc:
      TermRestore();
      return 1;
    case SizeWaitEnd::CtrlC:
      TermRestore();
      fputs("^C\n", stdout);
      return 255;
    case SizeWaitEnd::Signal:
      TermRestore();
      term::RaiseDefault(term::SignalSeen());
    case SizeWaitEnd::InputGone:
      TermRestore();
      term::RaiseDefault(SIGHUP);
  }

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  SetArgs(args);
  Backend b;
  b.pollInput = TermPollInput;
  b.present = TermPresent;
  b.nowMs = MonotonicMs;
  b.sleepMs = TermSleepMs;
  b.bell = TermBell;
  b.restore = TermRestore;
  b.report = TermReport;
  b.raiseSignal = TermRaiseSignal;
  SetBackend(b);

  int code = 0;
  try {
    code = RunToEnd(program);
  } catch (...) {
    TermRestore();
    throw;
  }
  TermRestore();
  const std::string& closing = ClosingMessage();
  if (!closing.empty()) {
    fwrite(closing.data(), 1, closing.size(), stderr);
    fflush(stderr);
  }
  // A signal from outside (or the terminal closing, taken as a hang-up) has
  // had its shut-down; now the parent must see the signal itself.
  int sig = term::SignalSeen();
  if (sig == 0 && g_inputGone) sig = SIGHUP;
  if (sig != 0) term::RaiseDefault(sig);
  return code & 0xFF;
}

}  // namespace plat
