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

// Whether the table part opens a family's tables.
enum class VersionReading : uint8_t {
  kRead,          // always
  kLaterFamilies, // when the later families are read
  kNotRead,       // never
};
struct VersionName {
  const char* family;  // "version 3 (dBASE III and later), no memo file", "Visual FoxPro", ... (nullptr: unknown)
  VersionReading reading = VersionReading::kNotRead;
};
VersionName NameOfVersion(uint8_t version);

// The path of the file beside a table that has the table's name and the
// extension `ext` (with its dot: ".cpg") instead of the table's own; a dot
// in a folder's name is no extension.
std::string SiblingPath(const std::string& tablePath, std::string_view ext);

// The code page a language-driver byte names ("437", "1252", ...); empty for
// 0 and for bytes that name none.
std::string CodePageOfLanguageDriver(uint8_t driver);

// The code page the table names and where that came from: a .cpg file of
// the same name beside the table (any case of the extension), else the
// language-driver byte, which a dBASE II table (version 02h) does not have:
// its offset 29 is part of a field name. A .cpg file that is not a short
// line of printable text (blanks and a line end trimmed) names no code page,
// and the language-driver byte is not asked then; an empty or blank one
// counts as none.
struct TableCodePage {
  std::string name;    // as written there ("UTF-8", "1252", "88591", ...); empty: none
  std::string source;  // "customer.cpg" or "language driver 57h"; the .cpg too when it names none
  bool notAName = false;      // the .cpg file holds no code page name
  bool noDriverByte = false;  // a dBASE II table, without a language-driver byte
};
// `header` is the table's first 32 bytes.
TableCodePage CodePageOfTable(const Text& tablePath, const uint8_t header[32]);
