#pragma once
// What the bytes of a table header name beyond what the table part reads:
// the family a version byte belongs to, and the code page a table says its
// text is in (the language-driver byte at offset 29, or a .cpg file beside
// the table, which wins).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"

constexpr int kLanguageDriverAt = 29;  // header offset of the language-driver byte

struct VersionName {
  const char* family;  // "dBASE III, no memo file", "Visual FoxPro", ... (nullptr: unknown)
  bool read;           // the table part opens this layout
};
VersionName NameOfVersion(uint8_t version);

// The path of the file beside a table that has the table's name and the
// extension `ext` (with its dot: ".cpg") instead of the table's own; a dot
// in a folder's name is no extension.
std::string SiblingPath(const std::string& tablePath, std::string_view ext);

// The code page a language-driver byte names ("437", "1252", ...); empty for
// 0 and for bytes that name none.
std::string CodePageOfLanguageDriver(uint8_t driver);

// The code page the table names and where that came from: the first line of
// a .cpg file of the same name beside the table (any case of the
// extension), else the language-driver byte. Empty when neither names one.
struct TableCodePage {
  std::string name;    // as written there ("UTF-8", "1252", "88591", ...)
  std::string source;  // "customer.cpg" or "language driver 57h"
};
TableCodePage CodePageOfTable(const Text& tablePath, uint8_t languageDriver);
