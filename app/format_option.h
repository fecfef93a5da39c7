#pragma once
// The value of --format=FORMAT: rec, the word processor's merge data
// (DEFAULT.REC, the default), or csv.
#include <cstdint>
#include <string>

enum class OutputFormat : uint8_t { kMergeData, kCsv };

// The format a sound value names.
OutputFormat ParseFormatOption(const std::string& value);
// The problem with a value (empty when it is sound).
std::string FormatOptionProblem(const std::string& value);
