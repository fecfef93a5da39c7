#include "table/use_name.h"

#include "platform/files.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"

namespace {

constexpr uint8_t kBlank = ' ';

uint8_t UpperAsciiChar(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// 1-based position of the last word ALIAS in a trimmed text: after a blank
// and followed by a blank or the end, any case; 0 when there is none. The
// last one counts, so a file name holding the word itself can still be
// opened by naming an alias after it.
int AliasWordPos(const Text& t) {
  static const char kWord[] = "ALIAS";
  for (int i = t.size() - 4; i >= 2; --i) {
    if (t.At(i - 1) != kBlank) continue;
    bool same = true;
    for (int k = 0; k < 5 && same; ++k) same = UpperAsciiChar(t.At(i + k)) == static_cast<uint8_t>(kWord[k]);
    if (same && (i + 5 > t.size() || t.At(i + 5) == kBlank)) return i;
  }
  return 0;
}

}  // namespace

Text UpperAscii(const Text& s) {
  Text t = s;
  for (int i = 0; i < t.size(); ++i) t[i] = UpperAsciiChar(t[i]);
  return t;
}

Text TrimBlanks(const Text& s) {
  int first = 1, last = s.size();
  while (last >= 1 && s.At(last) == kBlank) --last;
  while (first <= last && s.At(first) == kBlank) ++first;
  return s.Copy(first, last - first + 1);
}

UseName ParseUseName(const Text& name) {
  UseName u;
  const Text trimmed = TrimBlanks(name);

  Text n = UpperAscii(trimmed);
  n += ' ';
  Text collapsed;
  for (int i = 0; i < n.size(); ++i)
    if (!(n[i] == kBlank && collapsed.size() > 0 && collapsed[collapsed.size() - 1] == kBlank))
      collapsed.Add(n[i]);
  u.normalised = collapsed;

  int word = AliasWordPos(trimmed);
  if (word > 0) {
    u.alias = UpperAscii(TrimBlanks(trimmed.Copy(word + 5, Text::kMax))).Cut(10);
    int blank = u.alias.Pos(kBlank);
    if (blank > 0) u.alias.Cut(blank - 1);
  }
  u.fileName = word > 0 ? TrimBlanks(trimmed.Copy(1, word - 1)) : trimmed;
  return u;
}

Text DefaultAlias(const Text& fileName) {
  int start = 1;
  for (int i = 1; i <= fileName.size(); ++i) {
    uint8_t c = fileName.At(i);
    if (c == '/' || c == '\\' || c == ':') start = i + 1;
  }
  Text base = fileName.Copy(start, Text::kMax);
  for (int i = base.size(); i >= 1; --i)
    if (base.At(i) == '.') {
      base.Cut(i - 1);
      break;
    }
  return UpperAscii(base).Cut(10);
}

TableName NameOfTable(const std::string& name) {
  static const char kDefaultExtension[] = ".DBF";
  TableName t{plat::FullPath(name), name};
  const size_t slash = t.path.rfind('/');
  if (t.path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
    t.path += kDefaultExtension;
    t.named += kDefaultExtension;
  }
  return t;
}

Text TablePath(const std::string& name) {
  const std::string path = NameOfTable(name).path;
  if (path.size() > static_cast<size_t>(Text::kMax)) RaiseError(err::kPathNotFound, FailureToOpen(Text(path)));
  return Text(path);
}

Text FailureToOpen(const Text& path) { return "Failure to open " + path + " [OpenDbf]"; }

Text UseNameFor(const Text& path) {
  if (ParseUseName(path).fileName == TrimBlanks(path)) return path;
  // The path holds the word ALIAS itself: an alias of our own after it makes
  // the whole path the file name.
  Text alias = DefaultAlias(path);
  int blank = alias.Pos(kBlank);
  if (blank > 0) alias.Cut(blank - 1);
  if (alias.empty()) alias = "TABLE";
  return path + " ALIAS " + alias;
}
