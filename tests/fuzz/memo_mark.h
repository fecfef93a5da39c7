#pragma once
// The mark between a table's bytes and its memo file's in one input of the
// table fuzzer: the fuzzer writes what follows it beside the table as its
// memo file.
#include <string_view>

namespace fuzzpath {

inline constexpr std::string_view kMemoMark = "\nKARVELO-MEMO-FILE\n";

}  // namespace fuzzpath
