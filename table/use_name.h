#pragma once
// How USE reads its name argument: "file name [ALIAS alias]".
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
// Appends ".DBF" when no "." follows the last "/" of the path.
std::string WithDefaultExtension(const std::string& path);
// a to z to A to Z; no other byte changes.
Text UpperAscii(const Text& s);
Text TrimBlanks(const Text& s);
