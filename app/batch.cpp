// The batch path: the table layer and the merge writer of the interactive
// program, driven by options instead of screens.
#include "app/batch.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/merge_writer.h"
#include "entry/text_helpers.h"
#include "platform/batch.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/errors.h"
#include "table/fields.h"
#include "table/navigation.h"
#include "table/workarea.h"

namespace {

constexpr char kBatchUsage[] =
    "Usage: karvelo --fields=NAME[,NAME...] [--output=FILE] [--force] TABLE\n"
    "       karvelo --list-fields TABLE\n";

struct BatchOptions {
  std::string table;
  std::vector<std::string> fields;
  std::string output = "DEFAULT.REC";
  bool force = false;
  bool listFields = false;
  bool haveFields = false;
};

std::string g_tempName;  // the temporary output while it is being written
int32_t g_total = 0;
uint32_t g_reads = 0;
uint64_t g_lastProgressMs = 0;
bool g_progressShown = false;

int UsageError(const std::string& problem) {
  plat::WriteStderr("karvelo: " + problem + "\n" + kBatchUsage);
  return kExitUsage;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::vector<std::string> SplitFields(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    out.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// Empty when the arguments are sound; otherwise the problem.
std::string ParseOptions(BatchOptions* o) {
  for (int i = 1; i <= plat::ArgCount(); ++i) {
    std::string a = plat::Arg(i);
    if (StartsWith(a, "--fields=")) {
      o->fields = SplitFields(a.substr(9));
      o->haveFields = true;
    } else if (StartsWith(a, "--output=")) {
      o->output = a.substr(9);
      if (o->output.empty()) return "--output needs a file name";
    } else if (a == "--force") {
      o->force = true;
    } else if (a == "--list-fields") {
      o->listFields = true;
    } else if (StartsWith(a, "--")) {
      return "unknown option " + a;
    } else if (o->table.empty()) {
      o->table = a;
    } else {
      return "more than one table given: " + a;
    }
  }
  if (o->table.empty()) return "no table given";
  if (o->listFields == o->haveFields) return "give either --fields or --list-fields";
  for (const std::string& f : o->fields)
    if (f.empty()) return "an empty field name in --fields";
  return "";
}

// What the halt screen shows, as plain text on standard error.
void ReportHalt(uint16_t code, const Text& message, const Text& context) {
  Text line = "Error # " + NumToStr(code, 3) + " (" + message + ")";
  std::string text = line.str() + "\n";
  for (uint8_t c : context.view()) {
    if (c != 13) text += char(c);  // the context's line feeds end its lines
  }
  plat::WriteStderr(text + "\n");
}

void EraseProgress() {
  if (!g_progressShown) return;
  plat::WriteStderr("\r" + std::string(60, ' ') + "\r");
  g_progressShown = false;
}

// Runs on every end of the batch program, the halt screen and signals included.
void BatchExitStep() {
  EraseProgress();
  if (!g_tempName.empty()) {
    plat::FileErase(g_tempName);
    g_tempName.clear();
  }
}

// The record-read hook while the output is written, when standard error is
// a terminal: records done of total, at most ten times a second.
void ShowProgress() {
  if ((++g_reads & 255u) != 0) return;
  uint64_t now = plat::NowMs();
  if (now - g_lastProgressMs < 100) return;
  g_lastProgressMs = now;
  int32_t done = RecNo();
  if (done > g_total) done = g_total;
  int pct = g_total > 0 ? int(int64_t(done) * 100 / g_total) : 100;
  plat::WriteStderr("\r" + std::to_string(done) + " of " + std::to_string(g_total) + " records (" +
                    std::to_string(pct) + "%)");
  g_progressShown = true;
}

// The field numbers for the names given, compared without regard to case.
bool MapFields(const std::vector<std::string>& names, std::vector<int32_t>* numbers, std::string* unknown) {
  for (const std::string& name : names) {
    int32_t found = 0;
    for (int i = 1; i <= FieldCount() && found == 0; ++i)
      if (Upper(Field(uint8_t(i))) == Upper(Text(name))) found = i;
    if (found == 0) {
      *unknown = name;
      return false;
    }
    numbers->push_back(found);
  }
  return true;
}

bool OutputExists(const std::string& name) {
  plat::File f;
  if (plat::FileOpen(&f, name, plat::OpenMode::Read) != 0) return false;
  plat::FileClose(&f);
  return true;
}

int ListFields() {
  BuildFieldDescriptions();
  for (int i = 1; i <= FieldCount(); ++i) plat::WriteStdout(FieldDescriptions[size_t(i)].str() + "\n");
  CloseAll();
  return 0;
}

int WriteOutput(const BatchOptions& o, const std::vector<int32_t>& fields) {
  if (!o.force && OutputExists(o.output)) {
    plat::WriteStderr("karvelo: " + o.output + " exists; give --force to replace it\n");
    return kExitOutputExists;
  }
  // Written beside the output under a temporary name and renamed only when
  // complete, so a failed or interrupted run never leaves half a file there.
  g_tempName = plat::TempNameBeside(o.output);
  plat::File probe;
  int rc = plat::FileCreate(&probe, g_tempName, true);
  if (rc != 0) plat::RunError(rc, "WriteMergeFile");
  plat::FileClose(&probe);
  plat::TextFile out;
  plat::TextAssign(&out, g_tempName);
  rc = plat::TextRewrite(&out);
  if (rc == 0) {
    g_total = RecCount();
    if (plat::StderrIsTerminal()) RecordReadHook = ShowProgress;
    rc = WriteMergeData(&out, fields);
    RecordReadHook = nullptr;
    int closeRc = plat::TextClose(&out);
    if (rc == 0) rc = closeRc;
  }
  if (rc != 0) plat::RunError(rc, "WriteMergeFile");
  EraseProgress();
  rc = o.force ? plat::ReplaceFile(g_tempName, o.output) : plat::FileRename(g_tempName, o.output);
  if (rc != 0 && !o.force && OutputExists(o.output)) {
    plat::WriteStderr("karvelo: " + o.output + " exists; give --force to replace it\n");
    return kExitOutputExists;  // the exit step removes the temporary file
  }
  if (rc != 0) plat::RunError(rc, "RenameMergeFile");
  g_tempName.clear();
  CloseAll();
  return 0;
}

}  // namespace

bool IsBatchCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--fields=", 9) == 0 || std::strcmp(argv[i], "--list-fields") == 0 ||
        std::strncmp(argv[i], "--output=", 9) == 0 || std::strcmp(argv[i], "--force") == 0)
      return true;
  }
  return false;
}

int KarveloBatch() {
  BatchOptions o;
  std::string problem = ParseOptions(&o);
  if (!problem.empty()) return UsageError(problem);

  g_tempName.clear();
  g_reads = 0;
  g_lastProgressMs = 0;
  g_progressShown = false;
  StartUp();
  plat::AddExitStep(BatchExitStep);
  HaltReporter = ReportHalt;

  // Named exactly as on the interactive command line; a missing table is
  // reported by the open (error 2) rather than ending silently.
  Text name(plat::FullPath(o.table));
  if (name.Pos('*') > 0 || name.Pos('?') > 0) return UsageError("a table name cannot hold * or ? here");
  if (name.Pos('.') == 0) name += Text(".DBF");
  USE(name, nullptr, 0);
  if (o.listFields) return ListFields();

  std::vector<int32_t> fields;
  std::string unknown;
  if (!MapFields(o.fields, &fields, &unknown)) return UsageError("no field named " + unknown + " in the table");
  return WriteOutput(o, fields);
}
