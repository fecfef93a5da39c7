#include "tests/tmux_harness.h"

#include "tests/dbf_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tmux {
namespace {

constexpr int kPollMs = 50;

void SleepMs(int ms) {
  timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string ReadFile(const std::string& path);

// A temporary file for one stream of the child. Files, not pipes: a tmux
// client leaves its server running with the child's descriptors, and a pipe
// would then never reach its end.
int TempFile(std::string* path) {
  char name[] = "/tmp/karvelo-harness-XXXXXX";
  int fd = mkstemp(name);
  *path = name;
  return fd;
}

PlainRun Spawn(const std::vector<std::string>& argv, const std::string& stdinPath,
               const std::vector<std::string>& env) {
  PlainRun r;
  std::string outPath, errPath;
  int outFd = TempFile(&outPath), errFd = TempFile(&errPath);
  if (outFd < 0 || errFd < 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(stdinPath.c_str(), O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    unsetenv("TMUX");
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(outFd);
  close(errFd);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return r;
}

PlainRun Tmux(const Pane& pane, std::vector<std::string> args) {
  args.insert(args.begin(), {"tmux", "-u", "-L", pane.socket, "-f", "/dev/null"});
  return Spawn(args, "/dev/null", {});
}

std::string UniqueSocket() {
  static std::atomic<int> counter{0};
  return "karvelo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

bool Available() { return Spawn({"tmux", "-V"}, "/dev/null", {}).status == 0; }

Pane::~Pane() {
  if (started) Tmux(*this, {"kill-server"});
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

bool Start(Pane& pane, const std::string& dir, const std::string& shellCommand, const std::string& term,
           int cols, int rows) {
  pane.socket = UniqueSocket();
  pane.dir = dir;
  // The pane keeps its last picture after the command, for as long as the
  // test process lives: a test killed before it could stop the server leaves
  // no server behind for long.
  std::string holdOpen = "while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done";
  std::string script = "TERM=" + Quote(term) + "; export TERM; LC_ALL=C.UTF-8; export LC_ALL; " +
                       "unset NO_COLOR ESCDELAY; " + shellCommand + "; " + holdOpen;
  PlainRun r = Tmux(pane, {"new-session", "-d", "-s", "main", "-x", std::to_string(cols), "-y",
                           std::to_string(rows), "-c", dir, "sh", "-c", script});
  pane.started = r.status == 0;
  return pane.started;
}

bool StartProgram(Pane& pane, const std::string& dir, const std::string& args, const std::string& env,
                  const std::string& term, int cols, int rows) {
  std::string cmd = env + (env.empty() ? "" : " ") + Quote(KARVELO_BINARY) + " " + args +
                    " 2> stderr.txt; echo \"exit=$?\" > exitcode";
  return Start(pane, dir, cmd, term, cols, rows);
}

void SendKeys(const Pane& pane, const std::vector<std::string>& keyNames) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  args.insert(args.end(), keyNames.begin(), keyNames.end());
  Tmux(pane, args);
}

void SendText(const Pane& pane, const std::string& text) { Tmux(pane, {"send-keys", "-t", "main", "-l", text}); }

void Resize(const Pane& pane, int cols, int rows) {
  Tmux(pane, {"resize-window", "-t", "main", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void KillPane(const Pane& pane) { Tmux(pane, {"kill-pane", "-t", "main"}); }

std::vector<std::string> Capture(const Pane& pane, bool attributes) {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", "main"};
  if (attributes) args.push_back("-e");
  PlainRun r = Tmux(pane, args);
  std::vector<std::string> rows;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

std::string CaptureText(const Pane& pane) {
  std::string text;
  for (const std::string& row : Capture(pane)) text += row + "\n";
  return text;
}

std::string Display(const Pane& pane, const std::string& format) {
  std::string out = Tmux(pane, {"display-message", "-p", "-t", "main", format}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool WaitForText(const Pane& pane, const std::string& text, int timeoutMs) {
  long long end = NowMs() + timeoutMs;
  for (;;) {
    if (CaptureText(pane).find(text) != std::string::npos) return true;
    if (NowMs() > end) return false;
    SleepMs(kPollMs);
  }
}

bool WaitForTextGone(const Pane& pane, const std::string& text, int timeoutMs) {
  long long end = NowMs() + timeoutMs;
  for (;;) {
    if (CaptureText(pane).find(text) == std::string::npos) return true;
    if (NowMs() > end) return false;
    SleepMs(kPollMs);
  }
}

std::optional<int> WaitForExit(const Pane& pane, int timeoutMs) {
  long long end = NowMs() + timeoutMs;
  for (;;) {
    std::string s = ReadFile(pane.dir + "/exitcode");
    if (s.rfind("exit=", 0) == 0 && s.find('\n') != std::string::npos) return std::atoi(s.c_str() + 5);
    if (NowMs() > end) return std::nullopt;
    SleepMs(kPollMs);
  }
}

std::string ProgramStderr(const Pane& pane) { return ReadFile(pane.dir + "/stderr.txt"); }

int ProgramPid(const Pane& pane, int timeoutMs) {
  PlainRun r = Tmux(pane, {"display-message", "-p", "-t", "main", "#{pane_pid}"});
  int shellPid = std::atoi(r.out.c_str());
  if (shellPid <= 0) return 0;
  long long end = NowMs() + timeoutMs;
  for (;;) {
    // The program is the child of the pane's shell named after the binary.
    if (DIR* d = opendir("/proc")) {
      while (dirent* e = readdir(d)) {
        int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::string name = stat.substr(stat.find('(') + 1, close - stat.find('(') - 1);
        int ppid = 0;
        char state = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid == shellPid && name == "karvelo") {
          closedir(d);
          return pid;
        }
      }
      closedir(d);
    }
    if (NowMs() > end) return 0;
    SleepMs(kPollMs);
  }
}

PlainRun RunPlain(const std::vector<std::string>& argv, const std::string& stdinPath,
                  const std::vector<std::string>& env) {
  return Spawn(argv, stdinPath, env);
}

int StartChild(const std::vector<std::string>& argv, const std::string& dir, int stdoutFd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  return int(pid);
}

std::optional<int> WaitForChild(int pid, int timeoutMs) {
  long long end = NowMs() + timeoutMs;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (NowMs() > end) break;
    SleepMs(kPollMs / 2);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

bool BarOn(const Pane& pane, const std::string& item) {
  const std::vector<std::string> rows = Capture(pane), colours = Capture(pane, true);
  for (size_t r = 0; r < rows.size() && r < colours.size(); ++r)
    if (rows[r].find(item) != std::string::npos) return colours[r].find("\x1b[30m\x1b[47m") != std::string::npos;
  return false;
}

bool WaitForBarOn(const Pane& pane, const std::string& item, int timeoutMs) {
  for (long long end = NowMs() + timeoutMs; NowMs() <= end; SleepMs(kPollMs))
    if (BarOn(pane, item)) return true;
  return false;
}

Identity Identify(const std::string& path) {
  Identity id;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    id.kind = "missing";
    return id;
  }
  id.mode = st.st_mode & 07777;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  if (S_ISREG(st.st_mode)) {
    id.kind = "file";
    id.size = uint64_t(st.st_size);
    // FNV-1a over the bytes.
    id.hash = 14695981039346656037ull;
    std::ifstream f(path, std::ios::binary);
    char buf[65536];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
      for (std::streamsize i = 0; i < f.gcount(); ++i) id.hash = (id.hash ^ uint8_t(buf[i])) * 1099511628211ull;
    }
  } else if (S_ISLNK(st.st_mode)) {
    id.kind = "link";
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n > 0) id.target.assign(buf, size_t(n));
  } else if (S_ISFIFO(st.st_mode)) {
    id.kind = "fifo";
  } else if (S_ISDIR(st.st_mode)) {
    id.kind = "dir";
  } else if (S_ISCHR(st.st_mode)) {
    id.kind = "chardev";
  } else if (S_ISBLK(st.st_mode)) {
    id.kind = "blockdev";
  } else if (S_ISSOCK(st.st_mode)) {
    id.kind = "socket";
  }
  return id;
}

void PrintTo(const Identity& id, std::ostream* os) {
  *os << id.kind;
  if (id.kind == "missing") return;
  if (id.kind == "link") *os << " -> " << id.target;
  if (id.kind == "file") *os << " " << id.size << " bytes, hash " << std::hex << id.hash << std::dec;
  *os << ", mode " << std::oct << id.mode << std::dec << ", inode " << id.ino;
}

std::map<std::string, Identity> Snapshot(const std::string& dir) {
  std::map<std::string, Identity> entries;
  std::vector<std::string> pending = {""};
  while (!pending.empty()) {
    std::string sub = pending.back();
    pending.pop_back();
    DIR* d = opendir((dir + "/" + sub).c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string rel = sub.empty() ? name : sub + "/" + name;
      Identity id = Identify(dir + "/" + rel);
      if (id.kind == "dir") pending.push_back(rel);
      entries[rel] = id;
    }
    closedir(d);
  }
  return entries;
}

bool SttySame(const std::string& dir) {
  std::ifstream before(dir + "/stty.before"), after(dir + "/stty.after");
  std::string a, b;
  std::getline(before, a);
  std::getline(after, b);
  return !a.empty() && a == b;
}

void EndToEndTest::SetUp() {
  if (!Available()) FAIL() << "tmux is required; scripts/deps.sh installs it";
  dir_ = dbf::ScratchDir(scratchTag_);
}

void EndToEndTest::TearDown() {
  if (!dir_.empty()) dbf::RemoveTree(dir_);
}

std::string EndToEndTest::File(const std::string& name) const {
  std::vector<uint8_t> b = dbf::ReadBytes(dir_ + "/" + name);
  return std::string(b.begin(), b.end());
}

}  // namespace tmux
