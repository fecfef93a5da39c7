#pragma once
// Runs the real program in a real terminal emulator: a private tmux server
// (its own socket, no configuration) with one 80x25 pane, keys sent as a
// person would type them, the pane read back as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tmux {

bool Available();  // tmux can be run

struct Pane {
  std::string socket;  // -L name, unique to this pane
  std::string dir;     // working folder of the program
  bool started = false;
  ~Pane();             // kills the server
};

// Starts `shellCommand` (run by sh) in `dir` with TERM `term` and a UTF-8
// locale, in a pane of cols x rows. The pane stays open after the command.
bool Start(Pane& pane, const std::string& dir, const std::string& shellCommand,
           const std::string& term = "xterm-256color", int cols = 80, int rows = 25);
// Starts the program with `args` (already quoted for sh); its exit status
// lands in dir/exitcode as "exit=N" once it has ended, its standard error
// (empty unless something went wrong, a sanitizer report for example) in
// dir/stderr.txt. `env` is put before the command ("NO_COLOR=1", for example).
bool StartProgram(Pane& pane, const std::string& dir, const std::string& args,
                  const std::string& env = "", const std::string& term = "xterm-256color",
                  int cols = 80, int rows = 25);

void SendKeys(const Pane& pane, const std::vector<std::string>& keyNames);  // "Down", "Enter", "C-c"
void SendText(const Pane& pane, const std::string& text);                   // typed literally
void Resize(const Pane& pane, int cols, int rows);
void KillPane(const Pane& pane);  // closes the terminal under the program

// The visible pane, one text per row (trailing blanks removed); with
// `attributes` the rows carry the escape sequences of their colours.
std::vector<std::string> Capture(const Pane& pane, bool attributes = false);
std::string CaptureText(const Pane& pane);  // the rows joined with line ends
// A tmux format about the pane, "#{cursor_flag} #{cursor_x},#{cursor_y}" for example.
std::string Display(const Pane& pane, const std::string& format);

// Polls the pane until `text` appears (true) or `timeoutMs` has passed.
bool WaitForText(const Pane& pane, const std::string& text, int timeoutMs = 20000);
// Polls until `text` is gone from the pane.
bool WaitForTextGone(const Pane& pane, const std::string& text, int timeoutMs = 20000);
// The program's exit status once it has ended (from dir/exitcode).
std::optional<int> WaitForExit(const Pane& pane, int timeoutMs = 20000);
// What the program wrote on standard error (StartProgram only).
std::string ProgramStderr(const Pane& pane);
// The running program's process id (0 when not found).
int ProgramPid(const Pane& pane, int timeoutMs = 20000);

// Quotes a text for sh.
std::string Quote(const std::string& s);

// Runs a command without a terminal: standard input from `stdinPath`,
// standard output and error read through pipes.
struct PlainRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};
PlainRun RunPlain(const std::vector<std::string>& argv, const std::string& stdinPath = "/dev/null",
                  const std::vector<std::string>& env = {});
// Starts `argv` in the background in folder `dir`, without a terminal:
// standard input, output and error /dev/null, or standard output to
// `stdoutFd` when it is not -1. Returns its process id.
int StartChild(const std::vector<std::string>& argv, const std::string& dir, int stdoutFd = -1);
// How child `pid` ended, as a shell tells it (its exit code, or 128 + the
// signal), waiting at most `timeoutMs`; one still running then is killed and
// nullopt returned.
std::optional<int> WaitForChild(int pid, int timeoutMs);

// A list's bar (black on light grey) stands on the row showing `item`.
bool BarOn(const Pane& pane, const std::string& item);
bool WaitForBarOn(const Pane& pane, const std::string& item, int timeoutMs = 20000);

// The stty settings a shell command saved in dir/stty.before and
// dir/stty.after are there and the same: the terminal was restored.
bool SttySame(const std::string& dir);

// What a name in the file system stands for, read with lstat so that a link
// is described rather than followed: two identities are equal when nothing
// about the entry changed (kind, link target, contents, permission bits,
// device and inode).
struct Identity {
  std::string kind;    // "missing", "file", "link", "fifo", "dir", "chardev", "blockdev", "socket"
  std::string target;  // link: what it points at, as stored
  uint64_t size = 0;   // file: length
  uint64_t hash = 0;   // file: hash of the contents (FIFOs and devices are never opened)
  unsigned mode = 0;   // permission bits
  uint64_t dev = 0, ino = 0;
  bool operator==(const Identity&) const = default;
};
Identity Identify(const std::string& path);
void PrintTo(const Identity& id, std::ostream* os);
// Every entry under `dir` (subfolders included), by its path relative to it.
std::map<std::string, Identity> Snapshot(const std::string& dir);

// The fixture of the end-to-end tests. Without tmux the test fails rather
// than skips: the project's own set-up installs it, and a skip would hide a
// missing install step. Each test gets a scratch folder of its own (named
// after `scratchTag`), removed afterwards.
class EndToEndTest : public ::testing::Test {
 protected:
  explicit EndToEndTest(std::string scratchTag) : scratchTag_(std::move(scratchTag)) {}
  void SetUp() override;
  void TearDown() override;
  std::string File(const std::string& name) const;  // a file of the folder, whole ("" if none)
  std::string dir_;

 private:
  std::string scratchTag_;
};

}  // namespace tmux
