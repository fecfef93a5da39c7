#pragma once
// The output of a batch conversion (--format=FORMAT): the word processor's
// merge data (rec, DEFAULT.REC, the default) or CSV for today's word
// processors and spreadsheets (csv): UTF-8, a header row of the field
// names, then one row per record, every value as --values writes it.
#include "app/codepage_option.h"
#include "app/format_option.h"

constexpr char kCsvOutputName[] = "DEFAULT.CSV";  // CSV's output in batch use without --output
constexpr char kCsvCodePage[] = "UTF-8";          // every CSV output's code page
// The code page CSV reads the text of a table in that names none (or none
// iconv knows): the one of the DOS programs that wrote such tables.
constexpr char kUnnamedTableCodePage[] = "437";

struct CommandLine;
// The format `cl` asks for (rec without --format).
OutputFormat FormatOf(const CommandLine& cl);

// Whether a conversion with `cl` recodes its text, and how: as --codepage
// says for DEFAULT.REC; for CSV always to UTF-8, from the code page
// --codepage names (auto without it, and 437 when auto finds none).
bool ConversionCodePage(const CommandLine& cl, CodePageOption* out);
// Whether a conversion with `cl` writes the values of numbers, dates and
// logicals: with --values, and always in CSV.
bool WritesValues(const CommandLine& cl);
