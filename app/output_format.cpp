// What --format asks of a conversion.
#include "app/output_format.h"

#include "app/command_line.h"

OutputFormat FormatOf(const CommandLine& cl) { return ParseFormatOption(cl.Value("--format")); }

bool ConversionCodePage(const CommandLine& cl, CodePageOption* out) {
  const bool given = cl.Has("--codepage");
  if (FormatOf(cl) == OutputFormat::kMergeData) {
    if (given) *out = ParseCodePageOption(cl.Value("--codepage"));
    return given;
  }
  *out = ParseCodePageOption(given ? cl.Value("--codepage") : kAutoCodePage);
  out->to = kCsvCodePage;
  out->fallback = kUnnamedTableCodePage;
  return true;
}

bool WritesValues(const CommandLine& cl) { return cl.Has("--values") || FormatOf(cl) == OutputFormat::kCsv; }
