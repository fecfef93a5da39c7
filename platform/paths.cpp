// Path names the DOS way over a case-sensitive file system: full-path
// expansion, and finding a name as it is stored on disk.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"

namespace plat {
namespace files_detail {

std::string NormalizeName(const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  if (n.size() >= 2 && n[1] == ':' &&
      ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z')))
    n.erase(0, 2);
  return n;
}

std::string DirPart(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

}  // namespace files_detail

namespace {

using files_detail::NormalizeName;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::string Join(const std::string& dir, const std::string& comp) {
  if (dir.empty()) return comp;
  if (dir.back() == '/') return dir + comp;
  return dir + "/" + comp;
}

std::vector<std::string> SplitComponents(const std::string& n) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < n.size()) {
    size_t j = n.find('/', i);
    if (j == std::string::npos) j = n.size();
    if (j > i) parts.push_back(n.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// The entry of `dir` equal to `comp` without regard to ASCII case; the
// smallest in byte order when there are several, so the choice does not
// depend on the directory order. Empty when nothing matches.
std::string FindCaseVariant(const std::string& dir, const std::string& comp) {
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (SameIgnoringCase(entry, comp) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  closedir(d);
  return best;
}

}  // namespace

std::string ResolveCase(const std::string& name) {
  std::string n = NormalizeName(name);
  if (n.empty()) return n;
  bool absolute = n[0] == '/';
  bool trailingSlash = n.size() > 1 && n.back() == '/';
  std::string out = absolute ? "/" : "";
  bool matching = true;
  for (const std::string& comp : SplitComponents(n)) {
    std::string chosen = comp;
    if (matching && comp != "." && comp != "..") {
      struct stat st;
      if (lstat(Join(out, comp).c_str(), &st) != 0) {
        std::string variant = FindCaseVariant(out.empty() ? "." : out, comp);
        if (variant.empty())
          matching = false;  // the rest stays as given
        else
          chosen = variant;
      }
    }
    out = Join(out, chosen);
  }
  if (trailingSlash && out.back() != '/') out += '/';
  return out;
}

std::string FullPath(const std::string& name) {
  std::string n = NormalizeName(name);
  if (n.empty() || n[0] != '/') {
    std::string cwd;
    if (GetCurDir(&cwd) != 0) cwd = "/";
    n = Join(cwd, n);
  }
  std::vector<std::string> kept;
  for (const std::string& comp : SplitComponents(n)) {
    if (comp == ".") continue;
    if (comp == "..") {
      if (!kept.empty()) kept.pop_back();  // ".." at the root stays at the root
      continue;
    }
    kept.push_back(comp);
  }
  std::string out;
  for (const std::string& comp : kept) out += "/" + comp;
  if (out.empty()) out = "/";
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace files_detail {

std::string ResolveParent(const std::string& name) {
  std::string n = NormalizeName(name);
  size_t slash = n.rfind('/');
  if (slash == std::string::npos) return n;
  std::string dir = n.substr(0, slash + 1);  // keeps the "/" so the root stays "/"
  std::string resolved = ResolveCase(dir);
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  return resolved + n.substr(slash + 1);
}

}  // namespace files_detail
}  // namespace plat
