#pragma once
// How a conversion writes its values, as the command line asks: --values
// (numbers, dates and logicals as their values) and --codepage=FROM[:TO]
// (the code page the table's text is in, a name or "auto": the table's
// .cpg file or language-driver byte; and the one DEFAULT.REC gets, 437,
// the word processor's, unless TO is given).
#include <cstdint>
#include <string>

#include "app/codepage_option.h"
#include "base/text.h"
#include "platform/codepage.h"

// The conversion for the open table: the recoder opened, or not when "auto"
// found no code page the table names (its bytes are then written as
// stored, and `note` says so).
struct TableRecoding {
  bool active = false;
  plat::Recoder recoder;
  std::string from, to;  // the code pages as named
  std::string note;
};
void SetUpRecoding(const CodePageOption& option, const Text& tablePath, uint8_t languageDriver,
                   TableRecoding* out);
// The line that tells how many characters had no equivalent ("" when none).
std::string ReplacedCharactersNote(const TableRecoding& r);

// The default is the plain conversion: character values as stored, the
// type word for every other type.
struct MergeOptions {
  bool values = false;                // numbers, dates and logicals as their values
  TableRecoding* recoding = nullptr;  // character values (and values) recoded when active
};

struct CommandLine;
// The options of `cl` for the open table; `recoding` receives the
// conversion --codepage asks for.
MergeOptions MergeOptionsFor(const CommandLine& cl, const Text& tablePath, TableRecoding* recoding);
