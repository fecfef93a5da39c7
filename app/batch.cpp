// The batch path: the table layer and the merge writer of the interactive
// program, driven by options instead of screens.
#include "app/batch.h"

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/csv_records.h"
#include "app/driver.h"
#include "app/merge_options.h"
#include "app/merge_writer.h"
#include "app/output_format.h"
#include "app/table_check.h"
#include "base/scoped_hook.h"
#include "base/text_helpers.h"
#include "platform/batch.h"
#include "platform/codepage.h"
#include "platform/escape_controls.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/country_text.h"
#include "runtime/errors.h"
#include "runtime/halt_screen.h"
#include "table/fields.h"
#include "table/navigation.h"
#include "table/record_hooks.h"
#include "table/use.h"
#include "table/use_name.h"
#include "table/workarea.h"

namespace {

struct BatchOptions {
  std::string table;
  std::vector<std::string> fields;
  std::string output = "DEFAULT.REC";
  OutputFormat format = OutputFormat::kMergeData;
  bool byteOrderMark = false;
  bool force = false;
  bool listFields = false;
  bool haveFields = false;
  bool check = false;
  CommandLine line;  // the whole command line, for the options of the conversion
};

int UsageError(const std::string& problem) { return ReportUsageError(problem); }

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

// Empty when --format, --bom and --codepage go together; otherwise the
// problem. CSV is always UTF-8, so --codepage may name no other code page
// to write.
std::string FormatProblem(const CommandLine& cl) {
  const bool csv = FormatOf(cl) == OutputFormat::kCsv;
  if (cl.Has("--bom") && !csv) return "--bom needs --format=csv";
  const std::string codePage = cl.Value("--codepage");
  if (!csv || codePage.find(':') == std::string::npos) return "";
  if (plat::CodePageName(ParseCodePageOption(codePage).to) == kCsvCodePage) return "";
  return "--format=csv writes UTF-8: --codepage=" + codePage + " names another code page to write";
}

// Empty when the arguments are sound for batch use; otherwise the problem.
std::string ParseOptions(BatchOptions* o) {
  CommandLine cl = ProgramCommandLine();
  if (!cl.problem.empty()) return cl.problem;
  if (std::string problem = FormatProblem(cl); !problem.empty()) return problem;
  o->table = cl.table;
  o->format = FormatOf(cl);
  o->byteOrderMark = cl.Has("--bom");
  if (o->format == OutputFormat::kCsv) o->output = kCsvOutputName;
  o->haveFields = cl.Has("--fields");
  if (o->haveFields) o->fields = SplitFields(cl.Value("--fields"));
  if (cl.Has("--output")) {
    o->output = cl.Value("--output");
    if (o->output.empty()) return "--output needs a file name";
  }
  o->force = cl.Has("--force");
  o->listFields = cl.Has("--list-fields");
  o->check = cl.Has("--check");
  o->line = cl;
  if (o->table.empty()) return "no table given";
  const int ways = int(o->listFields) + int(o->haveFields) + int(o->check);
  // The full-screen program writes DEFAULT.REC only.
  if (ways == 0 && o->format == OutputFormat::kCsv) return "--format=csv converts without a screen: give --fields too";
  if (ways != 1) return "give one of --fields, --list-fields and --check";
  for (const std::string& f : o->fields)
    if (f.empty()) return "an empty field name in --fields";
  return "";
}

// What the halt screen shows, as plain text on standard error; `named` is
// the table as the user named it.
void ReportHalt(const std::string& named, uint16_t code, const Text& message, const Text& context) {
  plat::WriteStderr(HaltErrorLine(code, message).str() + "\n" +
                    HaltContextText(WithTableNameForUser(context.str(), named), "\n") + "\n");
}

// The progress line on standard error while the output is written, when
// standard error is a terminal: records done of total, at most ten times a
// second, shown by the record-read hook the object holds while it lives.
// The line is erased at the object's end and by an exit step meanwhile, so
// on every end of the program (the halt screen and signals included).
class ProgressLine {
 public:
  // Follows the reads of `table` through the record-read hook of `areas`,
  // which must outlive the line.
  ProgressLine(WorkAreas& areas, const WorkArea& table) : table_(table), total_(RecCount(table)) {
    if (plat::StderrIsTerminal()) following_.emplace(areas.hooks.recordReadHook, [this] { Show(); });
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Erase(); }

 private:
  void Erase() {
    if (!shown_) return;
    plat::WriteStderr("\r" + std::string(60, ' ') + "\r");
    shown_ = false;
  }
  void Show() {
    if ((++reads_ & 255u) != 0) return;
    uint64_t now = plat::NowMs();
    if (now - lastMs_ < 100) return;
    lastMs_ = now;
    int32_t done = RecNo(table_);
    if (done > total_) done = total_;
    int pct = total_ > 0 ? int(int64_t(done) * 100 / total_) : 100;
    plat::WriteStderr("\r" + std::to_string(done) + " of " + std::to_string(total_) + " records (" +
                      std::to_string(pct) + "%)");
    shown_ = true;
  }

  const WorkArea& table_;
  int32_t total_;         // records of the table
  uint32_t reads_ = 0;    // records read so far
  uint64_t lastMs_ = 0;   // when it was last written
  bool shown_ = false;    // on the terminal now
  // The work areas' record-read hook while it is this line's; its end gives
  // back the hook that was there.
  std::optional<ScopedHook<RecordHook>> following_;
  const plat::ScopedExitStep erasing_{[this] { Erase(); }};
};

// The field numbers for the names given, compared without regard to case.
bool MapFields(const WorkArea& table, const std::vector<std::string>& names, std::vector<int32_t>* numbers,
               std::string* unknown) {
  for (const std::string& name : names) {
    int32_t found = 0;
    for (int i = 1; i <= FieldCount(table) && found == 0; ++i)
      if (Upper(Field(table, uint8_t(i))) == Upper(Text(name))) found = i;
    if (found == 0) {
      *unknown = name;
      return false;
    }
    numbers->push_back(found);
  }
  return true;
}

// Anything standing at the name, a link or a FIFO too (never opened here).
bool OutputExists(const std::string& name) { return plat::LookAtName(name).kind != plat::NameKind::Missing; }

constexpr char kStdoutName[] = "-";

// The output's name as the user gave it, for the second line of a report.
std::string OutputLabel(const std::string& output) {
  return output == kStdoutName ? "standard output" : plat::EscapeControls(output);
}

[[noreturn]] void OutputFailed(const std::string& output, int rc, const char* where = "WriteMergeFile") {
  plat::RunError(rc, where, OutputLabel(output) + ": " + plat::LastFailureReason());
}

int ExistsWithoutForce(const std::string& output) {
  plat::WriteStderr("karvelo: " + plat::EscapeControls(output) + " exists; give --force to replace it\n");
  return kExitOutputExists;
}

int ListFields(WorkAreas& areas, const WorkArea& table) {
  std::string text;
  for (const Text& line : BuildFieldDescriptions(table)) text += plat::EscapeControls(line.view()) + "\n";
  if (int rc = plat::WriteStdout(text)) OutputFailed(kStdoutName, rc, "ListFields");
  CloseAll(areas);
  return 0;
}

// Written as a new file that takes the output's name only when complete
// (or straight to standard output for "-"), so a failed or interrupted run
// leaves the old output, or none, and never half a file.
int WriteOutput(const BatchOptions& o, WorkAreas& areas, WorkArea& table, const std::vector<int32_t>& fields) {
  const bool toStdout = o.output == kStdoutName;
  if (!toStdout && !o.force && OutputExists(o.output)) return ExistsWithoutForce(o.output);
  // Dropped on every way out before it is published, a halt part-way
  // included: its name keeps what it had.
  plat::TextFile out;
  int rc = toStdout ? plat::TextRewriteStdout(&out)
                    : plat::TextRewriteNew(&out, MergeOutputPlan(o.output, plat::LookAtName(o.output), o.force,
                                                                  false, &table));
  if (rc != 0) OutputFailed(o.output, rc);
  TableRecoding recoding;
  MergeTally tally;
  const MergeOptions options = MergeOptionsFor(o.line, table, &recoding, &tally);
  if (!recoding.note.empty()) plat::WriteStderr("karvelo: " + plat::EscapeControls(recoding.note) + "\n");
  {
    const ProgressLine progress(areas, table);
    rc = o.format == OutputFormat::kCsv ? WriteCsvData(table, &out, fields, options, o.byteOrderMark)
                                        : WriteMergeData(table, &out, fields, options);
  }
  if (rc != 0) OutputFailed(o.output, rc);
  rc = plat::TextPublish(&out);
  // Without --force a file that appeared meanwhile is the same refusal as one
  // found at the start.
  if (rc != 0 && !toStdout && !o.force && OutputExists(o.output)) return ExistsWithoutForce(o.output);
  if (rc != 0) OutputFailed(o.output, rc);
  for (const std::string& note : ConversionNotes(options))
    plat::WriteStderr("karvelo: " + plat::EscapeControls(note) + "\n");
  CloseAll(areas);
  return 0;
}

}  // namespace

int KarveloBatch() {
  BatchOptions o;
  std::string problem = ParseOptions(&o);
  if (!problem.empty()) return UsageError(problem);

  StartUp();
  const ScopedHook report(HaltReporter, HaltReport([&o](uint16_t code, const Text& message, const Text& context) {
                            ReportHalt(o.table, code, message, context);
                          }));

  // Named and opened exactly as on the interactive command line (a path too
  // long is refused with 3); a missing table is reported by the open (error
  // 2) rather than ending silently.
  if (o.table.find_first_of("*?") != std::string::npos) return UsageError("a table name cannot hold * or ? here");
  WorkAreas areas;
  areas.opening = TableOpeningFor(o.line);
  if (o.check) return CheckTable(areas, o.table, o.line);
  WorkArea& table = *USE(areas, UseNameFor(TablePath(o.table)));
  if (o.listFields) return ListFields(areas, table);

  std::vector<int32_t> fields;
  std::string unknown;
  if (!MapFields(table, o.fields, &fields, &unknown)) return UsageError("no field named " + unknown + " in the table");
  return WriteOutput(o, areas, table, fields);
}
