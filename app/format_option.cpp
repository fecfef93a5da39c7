// The value of --format.
#include "app/format_option.h"

namespace {

constexpr char kMergeDataName[] = "rec";
constexpr char kCsvName[] = "csv";

}  // namespace

OutputFormat ParseFormatOption(const std::string& value) {
  return value == kCsvName ? OutputFormat::kCsv : OutputFormat::kMergeData;
}

std::string FormatOptionProblem(const std::string& value) {
  if (value == kMergeDataName || value == kCsvName) return "";
  return "unknown format " + value + ": --format=rec or --format=csv";
}
