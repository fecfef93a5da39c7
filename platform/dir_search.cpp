// Directory search by mask and attribute mask, as find-first/find-next give it.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"

namespace plat {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "*" any run of characters (dots included), "?" exactly one character,
// everything else equal without regard to ASCII case.
bool Glob(const char* m, const char* n) {
  // Only the latest star is remembered: a later star can absorb whatever an earlier one might have
  // taken, so one retry point is enough.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || (*m && Fold(*m) == Fold(*n))) {
      ++m;
      ++n;
    } else if (star) {
      // Mismatch after a star: the star takes one more character and matching restarts behind it.
      // With "*.c" on "a.b.c" the first "." fits but "c" fails on "b", so the star grows until it
      // holds "a.b".
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  return *m == '\0';
}

// A name without an extension also matches a mask ending in "." or ".*",
// as on DOS ("*.*" lists every file, "*." the ones without extension).
bool MaskMatches(const std::string& mask, const std::string& name) {
  if (Glob(mask.c_str(), name.c_str())) return true;
  if (name.find('.') != std::string::npos) return false;
  // "READ*.*" fails on "readme" above for want of a dot; cut to "READ*" it matches.
  std::string stem = mask;
  if (stem.size() >= 2 && stem.compare(stem.size() - 2, 2, ".*") == 0)
    stem.resize(stem.size() - 2);
  else if (!stem.empty() && stem.back() == '.')
    stem.pop_back();
  else
    return false;
  return Glob(stem.c_str(), name.c_str());
}

uint8_t EntryAttr(const std::string& path, const std::string& name, uint64_t* size) {
  uint8_t attr = 0;
  *size = 0;
  if (name[0] == '.') attr |= kAttrHidden;
  struct stat st;
  // stat follows links, so a link reports its target's kind, size and write bits.
  if (stat(path.c_str(), &st) != 0) return attr | kAttrSystem;  // dangling link
  if (S_ISDIR(st.st_mode)) {
    attr |= kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    *size = static_cast<uint64_t>(st.st_size);
  } else {
    attr |= kAttrSystem;
  }
  if ((st.st_mode & 0222) == 0) attr |= kAttrReadOnly;
  return attr;
}

}  // namespace

int FindFiles(const std::string& pattern, uint8_t attrMask, std::vector<DirEntry>* out) {
  out->clear();
  std::string p = files_detail::NormalizeName(pattern);
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string resolved = dir == "." ? dir : ResolveCase(dir);
  DIR* d = opendir(resolved.c_str());
  if (!d) {
    int err = errno;
    // Answered before DosError, which can turn ENOENT into 2; LastFailureReason keeps its earlier
    // text here.
    if (err == ENOENT || err == ENOTDIR) return 3;
    return files_detail::DosError(err, resolved + "/.");
  }
  if (resolved.back() != '/') resolved += '/';
  const uint8_t hiding = kAttrHidden | kAttrSystem | kAttrDirectory;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MaskMatches(mask, name)) continue;
    DirEntry entry;
    entry.name = name;
    entry.attr = EntryAttr(resolved + name, name, &entry.size);
    // One hiding bit outside attrMask drops the entry: a hidden directory (12h) under mask 10h
    // leaves 02h and is skipped.
    if ((entry.attr & hiding & ~attrMask) != 0) continue;
    out->push_back(std::move(entry));
  }
  closedir(d);
  // Entries dropped for their attributes count as not found too.
  return out->empty() ? 2 : 0;
}

}  // namespace plat
