// libFuzzer target: arbitrary bytes as a table (and, after a memo mark, its
// memo file), through the headless program's real path, as the plain
// program and as --values opens tables (tests/fuzz/table_path.h). Every
// input must end in a clean conversion or a halt each time; anything else (a
// crash, a sanitizer report, a leak, a hang) is a fault. The memo bytes are
// then read as memo files. The work happens in a temporary folder made once.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/fuzz/table_path.h"

namespace {

std::string g_dir;

void RemoveDir() {
  if (g_dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

void EnterScratchDir() {
  if (!g_dir.empty()) return;
  char name[] = "/tmp/karvelo-fuzz-XXXXXX";
  if (!mkdtemp(name) || chdir(name) != 0) {
    std::perror("table_fuzzer: scratch folder");
    std::abort();
  }
  g_dir = name;
  std::atexit(RemoveDir);
}

// A run must end in a clean conversion or a halt, having read every record
// once when it converted, each value decoded on demand the whole record's.
void CheckRun(const fuzzpath::RunOutcome& o, const char* how) {
  // A normal end gives 0 or a write failure's code; a halt gives its code.
  // -2 (out of scripted keys) would mean the path waited for a key: a fault.
  if (o.code < 0) std::abort();
  if (o.converted && o.reads != o.records) {
    std::fprintf(stderr, "table_fuzzer (%s): %d records, %d read\n", how, o.records, o.reads);
    std::abort();
  }
  if (o.mismatches != 0) {
    std::fprintf(stderr, "table_fuzzer (%s): %d values decoded on demand differ\n", how, o.mismatches);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratchDir();
  fuzzpath::Outcome o = fuzzpath::ConvertTableBytes(data, size);
  if (o.code == -1) {
    std::fprintf(stderr, "table_fuzzer: cannot write the table in %s\n", g_dir.c_str());
    std::abort();
  }
  CheckRun(o.plain, "plain");
  CheckRun(o.later, "later families");
  if (o.memoOddities != 0) {
    std::fprintf(stderr, "table_fuzzer: %d memo texts break the memo reader's promises\n", o.memoOddities);
    std::abort();
  }
  return 0;
}
