// The table check: the table part opens the table as a conversion would
// (its refusals are the check's answer), then the records are read straight
// from the file it opened, once, so that every problem is found and none
// halts. The file is opened only that once, so a FIFO or pipe is checked
// like any other table.
#include "app/table_check.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/driver.h"
#include "base/text_helpers.h"
#include "platform/batch.h"
#include "platform/escape_controls.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_text.h"
#include "runtime/halt_screen.h"
#include "table/field_types.h"
#include "table/record_hooks.h"
#include "table/table_names.h"
#include "table/use.h"
#include "table/use_name.h"
#include "table/workarea.h"

namespace {

constexpr size_t kProblemsShown = 20;
constexpr uint8_t kEndByte = 0x1A;
constexpr int kEndOfFileError = 213;  // what a conversion halts with at a missing record

std::string g_report;  // what has been found so far, for the halt reporter too
std::string g_named;   // the table as the user named it

// The header's first bytes as the table part read them, for the layout line.
struct Head {
  uint8_t bytes[32] = {};
  bool read = false;
};
Head g_head;

std::string Hex(uint8_t b) {
  char s[4];
  std::snprintf(s, sizeof s, "%02X", unsigned(b));
  return std::string(s) + "h";
}

std::string Count(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A line of the report; what it says may quote a name or a file's text.
void Line(const std::string& label, const std::string& text) {
  std::string padded = label + ":";
  padded.resize(12, ' ');
  g_report += padded + plat::EscapeControls(text) + "\n";
}

void Flush() {
  if (int rc = plat::WriteStdout(g_report))
    plat::RunError(rc, "CheckTable", "standard output: " + plat::LastFailureReason());
  g_report.clear();
}

void KeepHead(const uint8_t* bytes, size_t got) {
  g_head = Head{};
  std::memcpy(g_head.bytes, bytes, got < sizeof g_head.bytes ? got : sizeof g_head.bytes);
  g_head.read = got >= 1;
}

void LayoutLine() {
  if (!g_head.read) return;
  const uint8_t version = g_head.bytes[0];
  VersionName v = NameOfVersion(version);
  Line("Layout", "version " + Hex(version) + ": " + (v.family ? v.family : "not a known table layout") +
                     (v.read ? "" : ", not read by KARVELO"));
}

// A refusal of the table part: the check's last line, then the halt ends
// the run with the table part's code.
void ReportRefusal(uint16_t code, const Text& message, const Text& context) {
  LayoutLine();
  Line("Result", "not opened: error " + std::to_string(code) + " (" + message.str() + "): " +
                     HaltContextText(WithTableNameForUser(context.str(), g_named), " "));
  Flush();
}

// One value that would break a line of DEFAULT.REC.
struct Problem {
  int64_t record;
  std::string field, what;
};

const char* BreakingByte(uint8_t c) {
  switch (c) {
    case 0x0D: return "a carriage return (0Dh)";
    case 0x0A: return "a line feed (0Ah)";
    case 0x00: return "a NUL byte (00h)";
    case kEndByte: return "an end-of-file byte (1Ah)";
    default: return nullptr;
  }
}

// The problems of one record's character fields.
void CheckValues(const WorkArea& wa, const uint8_t* rec, int64_t number, std::vector<Problem>* found,
                 uint64_t* total) {
  for (int i = 0; i < wa.fieldCount; ++i) {
    const FieldDescriptor& f = wa.fields[i];
    if (f.decoding != Decoding::kText) continue;
    const uint8_t* v = rec + f.offset;
    const char* what = nullptr;
    for (int k = 0; k < f.length && !what; ++k) what = BreakingByte(v[k]);
    std::string text = what ? std::string("holds ") + what : std::string();
    if (!what) {
      int end = f.length;
      while (end > 0 && v[end - 1] == ' ') --end;
      if (end > 0 && v[end - 1] == '\\') text = "ends in a backslash";
    }
    if (text.empty()) continue;
    ++*total;
    if (found->size() < kProblemsShown) found->push_back({number, f.name.str(), text});
  }
}

struct Walk {
  int64_t whole = 0;       // whole records in the file
  uint64_t tail = 0;       // bytes after them
  uint8_t firstTail = 0;   // the first of those bytes
  uint64_t deleted = 0;    // among the records the header counts
  std::vector<Problem> problems;
  uint64_t problemCount = 0;
  int readError = 0;
};

// Reads every record the file holds, from the first, through the work
// area's own handle.
Walk WalkRecords(WorkArea& wa) {
  Walk w;
  plat::File& f = wa.file;
  plat::FileSeek(&f, wa.headerLength);
  std::vector<uint8_t> rec(wa.recordLength ? wa.recordLength : 1);
  for (;;) {
    size_t got = 0;
    if ((w.readError = plat::FileRead(&f, rec.data(), rec.size(), &got)) != 0) break;
    if (got < rec.size() || wa.recordLength == 0) {
      w.tail = got;
      if (got > 0) w.firstTail = rec[0];
      // Anything further only adds to the tail.
      uint8_t more[4096];
      while (plat::FileRead(&f, more, sizeof more, &got) == 0 && got > 0) w.tail += got;
      break;
    }
    ++w.whole;
    plat::Poll();  // a long table still answers Ctrl+C and signals, as a conversion does
    if (w.whole <= wa.recordCount) {
      if (rec[0] == '*') ++w.deleted;
      CheckValues(wa, rec.data(), w.whole, &w.problems, &w.problemCount);
    }
  }
  return w;
}

std::string EndByteText(const Walk& w, int64_t counted) {
  std::string at = w.whole >= counted ? "after the last record" : "after record " + std::to_string(w.whole);
  if (w.tail == 0) return "none (the file ends " + at + ")";
  if (w.firstTail == kEndByte && w.tail == 1) return "1Ah right " + at;
  if (w.firstTail == kEndByte) return "1Ah " + at + ", then " + Count(w.tail - 1, "more byte", "more bytes");
  return "none; " + Count(w.tail, "byte", "bytes") + " " + at + " (part of a record)";
}

}  // namespace

int CheckTable(const std::string& table) {
  g_report.clear();
  Text path = ExpandedTablePath(table, true);
  g_named = table;
  g_report += "Table check of " + plat::EscapeControls(TableNameForUser(table)) + "\n";

  g_head = Head{};
  void (*reporter)(uint16_t, const Text&, const Text&) = HaltReporter;
  HaltReporter = ReportRefusal;
  HeaderReadHook = KeepHead;
  USE(UseNameFor(path), nullptr, 0);
  HeaderReadHook = nullptr;
  HaltReporter = reporter;
  LayoutLine();

  WorkArea& wa = *CurrentWorkArea();
  Line("Header", std::to_string(wa.headerLength) + " bytes, record length " + std::to_string(wa.recordLength) +
                     ", " + Count(wa.fieldCount, "field", "fields"));
  Walk w = WalkRecords(wa);
  if (w.readError != 0) {
    Line("Result", "the table could not be read: " + plat::LastFailureReason());
    Flush();
    return w.readError;
  }
  const int64_t counted = wa.recordCount;
  std::string records = std::to_string(counted) + " in the header, " + std::to_string(w.whole) + " in the file";
  if (w.whole > counted) records += " (" + Count(uint64_t(w.whole - counted), "is", "are") + " not converted)";
  bool halts = w.whole < counted;
  if (halts) records += "; record " + std::to_string(w.whole + 1) + (w.tail > 1 ? " is cut short" : " is missing");
  Line("Records", records);
  Line("End byte", EndByteText(w, counted));
  Line("Deleted", std::to_string(w.deleted) + " of " + Count(uint64_t(counted < w.whole ? counted : w.whole),
                                                               "record", "records"));
  const uint8_t driver = wa.header[kLanguageDriverAt];
  TableCodePage page = CodePageOfTable(path, driver);
  Line("Code page", page.name.empty() ? "none named (language driver " + Hex(driver) + ")"
                                      : page.name + " (" + page.source + ")");
  if (w.problemCount == 0) {
    Line("Values", "none that would break a line of DEFAULT.REC");
  } else {
    Line("Values", Count(w.problemCount, "value", "values") + " would break a line of DEFAULT.REC:");
    for (const Problem& p : w.problems)
      g_report += "  record " + std::to_string(p.record) + ", field " + plat::EscapeControls(p.field) + ": " + p.what + "\n";
    if (w.problemCount > w.problems.size())
      g_report += "  and " + std::to_string(w.problemCount - w.problems.size()) + " more\n";
  }
  std::string result;
  if (halts)
    result = "a conversion would halt at record " + std::to_string(w.whole + 1) + " with error " +
             std::to_string(kEndOfFileError) + " (" + ErrorText(kEndOfFileError).str() + ")";
  if (w.problemCount > 0)
    result += (result.empty() ? "" : "; ") + std::string("DEFAULT.REC would hold broken lines");
  Line("Result", result.empty() ? "converts cleanly" : result);
  Flush();
  CloseAll();
  return result.empty() ? kCheckClean : kCheckProblems;
}
