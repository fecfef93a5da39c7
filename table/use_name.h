#pragma once
// How USE reads its name argument, "file name [ALIAS alias]", and the one
// rule that makes a table's name the path the table part opens.
#include <string>

#include "base/text.h"

struct UseName {
  // Trailing and leading blanks removed, a to z upper-cased, one blank
  // appended, no two blanks adjacent (the form error texts show).
  Text normalised;
  // Everything before the word ALIAS (or the whole text), leading and
  // trailing blanks removed, inner blanks kept as given, case kept.
  Text fileName;
  // Up to 10 characters after the last word ALIAS that has an alias after
  // it, upper case, cut before the first blank; empty when no alias is given.
  Text alias;
};

UseName ParseUseName(const Text& name);
// The name part of a file name (no directory, no extension), upper case,
// at most 10 characters.
Text DefaultAlias(const Text& fileName);
// The name to hand to USE so that it opens exactly this path, also when the
// path itself holds the word ALIAS.
Text UseNameFor(const Text& path);

// ---- The name of a table ----------------------------------------------------
// The path of the table `name` names, for every way the program is used:
// its full path (plat::FullPath: the current folder before a relative name,
// "." and ".." resolved, a to z upper-cased) with ".DBF" appended when the
// last component has no "." (a dot in a folder's name is no extension).
// `named` is the name as the user wrote it with the same ".DBF" added, for
// the messages that name the table.
struct TableName {
  std::string path;
  std::string named;
};
TableName NameOfTable(const std::string& name);
// NameOfTable(name).path as the table part keeps it. A path longer than a
// path text holds (255 characters) is refused with 3 and FailureToOpen (the
// halt screen), never cut into the name of another file.
Text TablePath(const std::string& name);
// The context of a table that cannot be opened: "Failure to open " + path +
// " [OpenDbf]".
Text FailureToOpen(const Text& path);
// a to z to A to Z; no other byte changes.
Text UpperAscii(const Text& s);
Text TrimBlanks(const Text& s);
