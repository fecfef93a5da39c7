// Whether a text can name a new file, and erasing a file.
#include "table/valid_file_name.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "runtime/errors.h"
#include "table/use_name.h"

namespace {

bool IsSeparator(uint8_t c) { return c == '/' || c == '\\'; }

// A name the PC's file system would not have created: nothing before the
// dot, a character it kept for itself, or a control byte. Creating such a
// file here would work and leave a name no other program expects (".rec"
// hidden as a dot-file, "q?.xyz" a wildcard), so the create step fails.
bool PcRefusesName(const Text& bare) {
  static constexpr char kRefused[] = "?*\"<>|+=;,[]";
  if (bare.At(1) == '.') return true;
  for (uint8_t c : bare.view())
    if (c < 0x20 || std::strchr(kRefused, c) != nullptr) return true;
  return false;
}

// Whether an entry of exactly this name (any case) stands in the current
// directory; wildcards in the name match only themselves.
bool EntryExists(const std::string& bare) {
  std::vector<plat::DirEntry> found;
  const uint8_t all = plat::kAttrHidden | plat::kAttrSystem | plat::kAttrDirectory;
  if (plat::FindFiles(bare, all, &found) != 0) return false;
  for (const plat::DirEntry& e : found)
    if (UpperAscii(Text(e.name)) == UpperAscii(Text(bare))) return true;
  return false;
}

}  // namespace

bool ValidFileName(const Text& name) {
  Text t = TrimBlanks(name);
  if (t.size() > 2 && t.At(2) == ':') t.Delete(1, 2);
  if (t.empty() || t.Pos(uint8_t{' '}) > 0) return false;

  // An existing entry of that name (read-only, hidden and system ones too).
  std::vector<plat::DirEntry> found;
  const uint8_t files = plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem;
  if (plat::FindFiles(t.str(), files, &found) == 0 && !found.empty()) return true;

  int split = 0;
  for (int i = 1; i <= t.size(); ++i)
    if (IsSeparator(t.At(i))) split = i;
  Text dir = t.Copy(1, split);
  const Text bare = t.Copy(split + 1, Text::kMax);

  if (!dir.empty() && !(dir.size() == 1 && IsSeparator(dir.At(1)))) {
    dir.Cut(dir.size() - 1);
    std::string home;
    if (plat::GetCurDir(&home) != 0) return false;
    if (plat::ChDir(dir.str()) == 0) {
      plat::ChDir(home);
    } else {
      if (plat::MkDir(dir.str()) != 0) return false;
      plat::RmDir(dir.str());
    }
  }

  // The bare name is tried in the current directory. An entry already there
  // shows the name can be a file's, so it is valid, and it stays untouched.
  if (bare.empty()) return false;
  if (EntryExists(bare.str())) return true;
  if (PcRefusesName(bare)) return false;
  // Created only when no file of that name exists; only what was created
  // here is removed again.
  plat::File f;
  if (plat::FileCreate(&f, bare.str(), /*exclusive=*/true) != 0) return false;
  if (plat::FileClose(&f) != 0) {
    plat::FileErase(bare.str());
    return false;
  }
  EraseFile(bare);
  return true;
}

void EraseFile(const Text& name) {
  ErrorCode = static_cast<uint16_t>(plat::FileErase(name.str()));
  if (ErrorCode) RaiseError(ErrorCode, "Error erasing " + name);
}
