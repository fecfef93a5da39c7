// --format and what it asks of a conversion.
#include "app/output_format.h"

#include "app/command_line.h"

namespace {

constexpr char kMergeDataName[] = "rec";
constexpr char kCsvName[] = "csv";

}  // namespace

OutputFormat FormatOf(const CommandLine& cl) {
  return cl.Value("--format") == kCsvName ? OutputFormat::kCsv : OutputFormat::kMergeData;
}

std::string FormatOptionProblem(const std::string& value) {
  if (value == kMergeDataName || value == kCsvName) return "";
  return "unknown format " + value + ": --format=rec or --format=csv";
}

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
