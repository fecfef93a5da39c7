// Outputs that take their name only when complete: what stands at a name,
// the checks that keep an output from being written through a trap, the
// unnamed (or hidden) file written meanwhile, and giving it its name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend_internal.h"
#include "platform/files.h"
#include "platform/output_file_internal.h"

namespace plat {

using files_detail::DirPart;
using files_detail::DosError;
using files_detail::NoteRefusal;
using files_detail::RenameNoReplace;

namespace {

bool g_namedTemporaries = false;

// Hidden names of unfinished outputs, removed by every way out. The latest
// is also kept in a fixed buffer that a crash handler can read.
std::vector<std::string> g_pendingNames;
char g_crashName[PATH_MAX] = {};

void Remember(const std::string& name) {
  g_pendingNames.push_back(name);
  if (name.size() < sizeof g_crashName) std::memcpy(g_crashName, name.c_str(), name.size() + 1);
}

void Forget(const std::string& name) {
  for (size_t i = 0; i < g_pendingNames.size(); ++i)
    if (g_pendingNames[i] == name) g_pendingNames.erase(g_pendingNames.begin() + long(i));
  if (name == g_crashName) g_crashName[0] = '\0';
}

NameKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return NameKind::File;
  if (S_ISDIR(mode)) return NameKind::Directory;
  if (S_ISFIFO(mode)) return NameKind::Fifo;
  if (S_ISSOCK(mode)) return NameKind::Socket;
  return NameKind::Device;
}

FileId IdOf(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

// A hidden name beside `path`, unique to this process and call, of a fixed
// length (26 bytes) whatever the output is called, so every name that fits
// the folder can be written: ".karvelo-" and the process id and a count in
// eight hex digits each.
std::string HiddenNameBeside(const std::string& path) {
  static uint32_t counter = 0;
  char name[32];
  std::snprintf(name, sizeof name, ".karvelo-%08x-%08x", unsigned(getpid()), unsigned(++counter));
  std::string dir = DirPart(path);
  return (dir == "." ? "" : dir == "/" ? "/" : dir + "/") + name;
}

// Unnamed files need the kernel's O_TMPFILE and /proc to link them by.
bool UnnamedFilesUsable() {
#ifdef O_TMPFILE
  return !g_namedTemporaries && access("/proc/self/fd", X_OK) == 0;
#else
  return false;
#endif
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The refusals, in the order a user would want to hear them.
int CheckOutput(const OutputPlan& plan, const NameState& now) {
  switch (now.kind) {
    case NameKind::Missing: return 0;
    case NameKind::Directory: return NoteRefusal("is a directory, not a regular file");
    case NameKind::Fifo: return NoteRefusal("is a FIFO, not a regular file");
    case NameKind::Device: return NoteRefusal("is a device, not a regular file");
    case NameKind::Socket: return NoteRefusal("is a socket, not a regular file");
    case NameKind::DanglingLink: return NoteRefusal("is a link to a missing file; not followed");
    case NameKind::File: break;
  }
  FileId input;
  if (plan.input && FileIdentity(plan.input, &input) && input == now.file)
    return NoteRefusal(plan.inputRefusal.c_str());
  if (!plan.replace || plan.found.kind == NameKind::Missing)
    return NoteRefusal("appeared during the run; left as it is");
  if (!(now.entry == plan.found.entry && now.file == plan.found.file) || now.link != plan.found.link)
    return NoteRefusal("changed during the run; left as it is");
  return 0;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Syncs a folder, so a rename in it reaches the disk; best effort.
void SyncFolder(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// What stands at `path`, a name already found on disk as it is to be taken.
NameState LookAtPath(const std::string& path) {
  NameState s;
  s.path = path;
  s.target = s.path;
  struct stat st;
  if (lstat(s.path.c_str(), &st) != 0) return s;  // Missing
  s.entry = IdOf(st);
  if (S_ISLNK(st.st_mode)) {
    s.link = true;
    char* real = realpath(s.path.c_str(), nullptr);
    if (real == nullptr || stat(real, &st) != 0) {
      std::free(real);
      s.kind = NameKind::DanglingLink;
      return s;
    }
    s.target = real;
    std::free(real);
  }
  s.kind = KindOf(st.st_mode);
  s.file = IdOf(st);
  s.mode = uint32_t(st.st_mode & 0777);
  s.uid = uint32_t(st.st_uid);
  s.gid = uint32_t(st.st_gid);
  return s;
}

NameState LookAtPlanned(const OutputPlan& plan) {
  return plan.exactName ? LookAtExactName(plan.name) : LookAtName(plan.name);
}

}  // namespace

NameState LookAtName(const std::string& name) { return LookAtPath(ResolveCase(name)); }

NameState LookAtExactName(const std::string& name) { return LookAtPath(files_detail::ResolveParent(name)); }

int CheckOutputPlan(const OutputPlan& plan) { return CheckOutput(plan, LookAtPlanned(plan)); }

void UseNamedTemporaries(bool on) { g_namedTemporaries = on; }

void RemovePendingOutputs() {
  for (const std::string& name : g_pendingNames) unlink(name.c_str());
  g_pendingNames.clear();
  g_crashName[0] = '\0';
}

const char* PendingOutputForCrash() { return g_crashName; }

namespace files_detail {

int CreateUnnamed(const OutputPlan& plan, File* f, PendingOutput** out) {
  *out = nullptr;
  NameState now = LookAtPlanned(plan);
  if (int rc = CheckOutput(plan, now)) return rc;
  PendingOutput p;
  p.plan = plan;
  p.finalPath = now.target;
  const std::string dir = DirPart(p.finalPath);
  int fd = -1;
#ifdef O_TMPFILE
  if (UnnamedFilesUsable()) {
    fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // File systems without unnamed files say so in one of these ways.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return DosError(errno, p.finalPath);
    p.unnamed = fd >= 0;
  }
#endif
  if (fd < 0) {
    p.hiddenPath = HiddenNameBeside(p.finalPath);
    fd = open(p.hiddenPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return DosError(errno, p.finalPath);
    Remember(p.hiddenPath);
  }
  *f = File{};
  f->fd = fd;
  *out = new PendingOutput(p);
  return 0;
}

int GiveName(File* f, PendingOutput* p) {
  NameState now = LookAtPlanned(p->plan);
  if (int rc = CheckOutput(p->plan, now)) return rc;
  const bool replace = now.kind == NameKind::File;
  if (replace) {
    // The old file's permission bits (and owner, where that is allowed), and
    // the new contents on disk before they take its place.
    if (now.uid != uint32_t(geteuid()) || now.gid != uint32_t(getegid())) {
      int ignored = fchown(f->fd, uid_t(now.uid), gid_t(now.gid));
      (void)ignored;
    }
    fchmod(f->fd, mode_t(now.mode));
    if (fsync(f->fd) != 0) return DosError(errno, p->finalPath);
  } else if (!p->unnamed) {
    fchmod(f->fd, NewFileMode());
  }
  p->finalPath = now.target;
  if (p->unnamed) {
    // Linked under its final name when that is free; when replacing, under a
    // hidden name first, then renamed over the old file in one step.
    const std::string from = ProcPath(f->fd);
    const std::string to = replace ? HiddenNameBeside(p->finalPath) : p->finalPath;
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST && !replace) return NoteRefusal("appeared during the run; left as it is");
      return DosError(errno, p->finalPath);
    }
    p->unnamed = false;
    if (replace) {
      p->hiddenPath = to;
      Remember(to);
    } else {
      return 0;
    }
  }
  if (replace) {
    if (rename(p->hiddenPath.c_str(), p->finalPath.c_str()) != 0) return DosError(errno, p->finalPath);
    SyncFolder(DirPart(p->finalPath));
  } else if (RenameNoReplace(p->hiddenPath.c_str(), p->finalPath.c_str()) != 0) {
    if (errno == EEXIST) return NoteRefusal("appeared during the run; left as it is");
    return DosError(errno, p->finalPath);
  }
  Forget(p->hiddenPath);
  p->hiddenPath.clear();
  return 0;
}

void Abandon(PendingOutput* p) {
  if (!p) return;
  if (!p->hiddenPath.empty()) {
    unlink(p->hiddenPath.c_str());
    Forget(p->hiddenPath);
  }
  delete p;
}

}  // namespace files_detail
}  // namespace plat
