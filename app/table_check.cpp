// The table check: the table part opens the table as a conversion would
// (its refusals are the check's answer), then the records are read straight
// from the file it opened, once, so that every problem is found and none
// halts. The file is opened only that once, so a FIFO or pipe is checked
// like any other table.
#include "app/table_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/driver.h"
#include "app/merge_options.h"
#include "app/output_format.h"
#include "app/value_text.h"
#include "base/control_scan.h"
#include "base/scoped_hook.h"
#include "base/text_helpers.h"
#include "platform/batch.h"
#include "platform/escape_controls.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_codes.h"
#include "runtime/error_text.h"
#include "runtime/country.h"
#include "runtime/halt_screen.h"
#include "table/dbf_header.h"
#include "table/field_types.h"
#include "table/memo_file.h"
#include "table/record_hooks.h"
#include "table/table_names.h"
#include "table/use.h"
#include "table/use_name.h"
#include "table/workarea.h"

namespace {

constexpr size_t kProblemsShown = 20;
constexpr uint8_t kEndByte = 0x1A;

// The header's first bytes as the table part read them, for the layout line.
struct Head {
  uint8_t bytes[32] = {};
  bool read = false;
};

struct Findings;

// One check of a table: its report as it grows, until Flush writes it out.
// A refusal of the table part adds the report's last line through the halt
// reporter.
class TableCheck {
 public:
  int Run(WorkAreas& areas, const std::string& table, const CommandLine& options);

 private:
  void Line(const std::string& label, const std::string& text);
  void List(const Findings& found);
  void Flush();
  void LayoutLine();
  void WrappedLine(const std::string& label, const std::vector<std::string>& items);
  void ReportRefusal(uint16_t code, const Text& message, const Text& context);

  std::string named_;  // the table as the user named it
  bool values_ = false;  // --values is given
  Head head_;          // the header's first bytes, once the open has read them
  std::string report_;
};

std::string Hex(uint8_t b) {
  char s[4];
  std::snprintf(s, sizeof s, "%02X", unsigned(b));
  return std::string(s) + "h";
}

std::string Count(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A line of the report; what it says may quote a name or a file's text.
void TableCheck::Line(const std::string& label, const std::string& text) {
  std::string padded = label + ":";
  padded.resize(12, ' ');
  report_ += padded + plat::EscapeControls(text) + "\n";
}

void TableCheck::Flush() {
  if (int rc = plat::WriteStdout(report_))
    plat::RunError(rc, "CheckTable", "standard output: " + plat::LastFailureReason());
  report_.clear();
}

void KeepHead(Head* head, const uint8_t* bytes, size_t got) {
  *head = Head{};
  std::memcpy(head->bytes, bytes, got < sizeof head->bytes ? got : sizeof head->bytes);
  head->read = got >= 1;
}

// The version byte and the family it names, and whether it is read: the
// later families with --values only.
void TableCheck::LayoutLine() {
  if (!head_.read) return;
  const uint8_t version = head_.bytes[0];
  VersionName v = NameOfVersion(version);
  MemoLayout memo;
  std::string how;
  switch (v.reading) {
    case VersionReading::kRead:
      if (!values_ && MemoLayoutOfVersion(version, &memo)) how = "; memo fields are read as block numbers";
      break;
    case VersionReading::kLaterFamilies:
      if (!values_) how = ", read with --values";
      break;
    case VersionReading::kNotRead: how = ", not read by KARVELO"; break;
  }
  Line("Layout", "version " + Hex(version) + ": " + (v.family ? v.family : "not a known table layout") + how);
}

// A refusal of the table part: the check's last line, then the halt ends
// the run with the table part's code.
void TableCheck::ReportRefusal(uint16_t code, const Text& message, const Text& context) {
  LayoutLine();
  Line("Result", "not opened: error " + std::to_string(code) + " (" + message.str() + "): " +
                     HaltContextText(WithTableNameForUser(context.str(), named_), " "));
  Flush();
}

// One finding about a record (and a field of it).
struct Problem {
  int64_t record;
  std::string field, what;
};

// Findings of one kind: the first 20 kept, every one counted.
struct Findings {
  std::vector<Problem> shown;
  uint64_t total = 0;
  void Add(int64_t record, const std::string& field, const std::string& what) {
    if (++total <= kProblemsShown) shown.push_back({record, field, what});
  }
};

// What a byte that would break a line of DEFAULT.REC does there; null for
// any other byte.
constexpr std::array<const char*, 256> BreakingBytes() {
  std::array<const char*, 256> what{};
  what[0x0D] = "holds a carriage return (0Dh)";
  what[0x0A] = "holds a line feed (0Ah)";
  what[0x00] = "holds a NUL byte (00h)";
  what[kEndByte] = "holds an end-of-file byte (1Ah)";
  return what;
}
constexpr std::array<const char*, 256> kBreakingBytes = BreakingBytes();

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Why a value line of DEFAULT.REC would break, or (`csv`) why a CSV reader
// could stop at a value: a NUL or end-of-file byte; CSV's quotes hold line
// breaks and a backslash is no mark there. Null when nothing.
const char* Breaks(std::string_view written, bool csv) {
  for (char c : written) {
    const char* what = kBreakingBytes[uint8_t(c)];
    if (what && !(csv && IsLineBreak(c))) return what;
  }
  if (!csv && !written.empty() && written.back() == '\\') return "ends in a backslash";
  return nullptr;
}

// The lines about those values, for each output.
struct BreakingWords {
  const char* none;    // the Values line when there are none
  const char* some;    // after their count
  const char* result;  // in the Result line
};
constexpr BreakingWords kMergeDataBreaking = {"none that would break a line of DEFAULT.REC",
                                              " would break a line of DEFAULT.REC:",
                                              "DEFAULT.REC would hold broken lines"};
constexpr BreakingWords kCsvBreaking = {"none that could stop a CSV reader", " could stop a CSV reader:",
                                        "the CSV would hold bytes that could stop a reader"};

// The conversion the check finds the problems of: the options given, each
// field's plan, and the recoding --codepage asks for.
struct Conversion {
  bool csv = false;  // --format=csv
  bool values = false;
  bool skipDeleted = false;
  bool codePage = false;  // the text is recoded
  std::vector<ValuePlan> plans;  // one per field
  TableRecoding recoding;
  // Every value its stored characters or a word, and the bytes written as
  // stored: a record without a control byte or a backslash breaks no line.
  bool asStored = false;
  std::vector<uint8_t> room;  // a value's text, as ValueText writes it
  std::string recoded;        // its recoding
};

struct Walk {
  int64_t whole = 0;       // whole records in the file: those counted, then those after them
  uint64_t tail = 0;       // bytes after them
  uint8_t firstTail = 0;   // the first of those bytes
  uint64_t deleted = 0;    // among the records the header counts
  Findings breaking;       // values that would break a line of DEFAULT.REC
  Findings flags;          // records whose first byte is neither blank nor "*"
  Findings unread;         // values --values would write as stored
  Findings lost;           // binary values --values would write as empty lines
  Findings memos;          // memo texts --values cannot read (or cuts)
  Findings recoded;        // values with characters written as "?"
  int readError = 0;
};

bool IsFlagByte(uint8_t c) { return c == ' ' || c == kDeletedMark; }

std::string RecodingProblem(uint64_t replaced, uint64_t malformed, const TableRecoding& r) {
  std::string what;
  if (replaced > 0) what = Count(replaced, "character", "characters") + " without an equivalent in code page " + r.to;
  if (malformed > 0)
    what += (what.empty() ? "" : ", ") + Count(malformed, "sequence", "sequences") +
            " of bytes not valid in code page " + r.from;
  return what;
}

// A C value without null flags, or a word: the stored characters or none.
bool WritesStoredCharacters(const ValuePlan& p) {
  return !p.word.empty() || p.type == Decoding::kNone || (p.type == Decoding::kText && p.nullBit < 0);
}

std::string FieldName(const FieldDescriptor& f) { return plat::EscapeControls(f.name.str()); }

// Every field of one record the header counts, as the conversion would
// write it; the names are escaped only for a problem found.
[[gnu::noinline]] void CheckValues(const WorkArea& wa, const uint8_t* rec, int64_t number, Conversion& c,
                                   Walk* w) {
  TableRecoding* recoding = c.recoding.active ? &c.recoding : nullptr;
  for (size_t i = 0; i < wa.header.fields.size(); ++i) {
    std::string_view text;
    const ValueRead read = ValueText(c.plans[i], rec, DateFormat, c.room.data(), &text);
    const ValueFrom from = read.from;
    if (from == ValueFrom::kWord) continue;
    const FieldDescriptor& f = wa.header.fields[i];
    if (from == ValueFrom::kUnread)
      w->unread.Add(number, FieldName(f),
                    std::string(UnreadValueWhat(f.decoding)) + ": \"" + plat::EscapeControls(text) + "\"");
    if (from == ValueFrom::kLost && read.memoFault != MemoFault::kNone)
      w->memos.Add(number, FieldName(f), MemoFaultText(read.memoFault));
    else if (from == ValueFrom::kLost)
      w->lost.Add(number, FieldName(f), UnreadValueWhat(f.decoding));
    if (read.memoCut)
      w->memos.Add(number, FieldName(f), "longer than " + std::to_string(kMemoTextMax) + " bytes, cut there");
    std::string_view written = text;
    if (recoding) {
      const uint64_t replaced = recoding->recoder.replaced, malformed = recoding->recoder.malformed;
      written = RecodedValue(recoding, text, &c.recoded);
      if (recoding->recoder.replaced != replaced || recoding->recoder.malformed != malformed)
        w->recoded.Add(number, FieldName(f),
                       RecodingProblem(recoding->recoder.replaced - replaced, recoding->recoder.malformed - malformed,
                                       *recoding));
    }
    if (const char* why = Breaks(written, c.csv)) w->breaking.Add(number, FieldName(f), why);
  }
}

// One record the header counts.
void CheckRecord(const WorkArea& wa, const uint8_t* rec, int64_t number, Conversion& c, Walk* w) {
  if (rec[0] == kDeletedMark) ++w->deleted;
  if (!IsFlagByte(rec[0])) w->flags.Add(number, "", Hex(rec[0]));
  if (c.skipDeleted && rec[0] == kDeletedMark) return;
  if (c.asStored && !HoldsControlOr(rec, wa.header.recordLength, '\\')) return;
  CheckValues(wa, rec, number, c, w);
}

// Records are read this many bytes at a time, rounded down to whole records.
constexpr size_t kWalkBlock = 256 * 1024;

// The bytes after the last whole record: `first` of them at hand, then
// whatever the file still holds.
void ReadTail(plat::File& f, const uint8_t* first, size_t n, Walk* w) {
  w->tail = n;
  if (n > 0) w->firstTail = first[0];
  uint8_t more[4096];
  size_t got = 0;
  while (plat::FileRead(&f, more, sizeof more, &got) == 0 && got > 0) w->tail += got;
}

// Reads every record the file holds, from the first, through the work
// area's own handle, a block of records at a time: those the header counts,
// then as many whole ones after them as start with a blank or "*" (a 1Ah or
// anything else there is the end of the records).
Walk WalkRecords(WorkArea& wa, Conversion& c) {
  Walk w;
  plat::File& f = wa.file;
  const DbfHeader& header = wa.header;
  plat::FileSeek(&f, header.headerLength);
  const size_t length = header.recordLength;
  if (length == 0) {
    uint8_t first = 0;
    size_t got = 0;
    if ((w.readError = plat::FileRead(&f, &first, 1, &got)) == 0) ReadTail(f, &first, got, &w);
    return w;
  }
  std::vector<uint8_t> block(std::max<size_t>(kWalkBlock / length, 1) * length);
  for (;;) {
    size_t got = 0;
    if ((w.readError = plat::FileRead(&f, block.data(), block.size(), &got)) != 0) break;
    size_t at = 0;
    for (; got - at >= length; at += length) {
      const uint8_t* rec = block.data() + at;
      const bool pastTheCount = w.whole >= header.recordCount;
      if (pastTheCount && !IsFlagByte(rec[0])) break;
      ++w.whole;
      if (!pastTheCount) CheckRecord(wa, rec, w.whole, c, &w);
    }
    plat::Poll();  // a long table still answers Ctrl+C and signals, as a conversion does
    // The end of the records: a part of one, or a record that is none.
    if (at < got || got < block.size()) {
      ReadTail(f, block.data() + at, got - at, &w);
      break;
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

void TableCheck::List(const Findings& found) {
  for (const Problem& p : found.shown)
    report_ += "  record " + std::to_string(p.record) + (p.field.empty() ? "" : ", field " + p.field) + ": " +
               p.what + "\n";
  if (found.total > found.shown.size())
    report_ += "  and " + std::to_string(found.total - found.shown.size()) + " more\n";
}

// Where the records start when most of them start with a byte that is no
// flag byte, and where the field list ends when a header length is stored.
std::string HeaderLengthText(const DbfHeader& header) {
  std::string text = "the header length looks wrong: records start at byte " + std::to_string(header.headerLength);
  const DbfLayout* layout = header.layout;
  if (layout && layout->headerLength.width) {
    const unsigned end = layout->firstDescriptor + unsigned(header.fields.size()) * layout->descriptorSize;
    if (header.headerLength != end + 1) text += ", the field list ends with 0Dh at byte " + std::to_string(end);
  }
  return text;
}

std::string CodePageText(const TableCodePage& page, const uint8_t* header) {
  if (page.notAName) return "not a code page name (" + plat::EscapeControls(page.source) + ")";
  if (page.noDriverByte) return "none named (a dBASE II table has no language-driver byte)";
  if (page.name.empty()) return "none named (language driver " + Hex(header[kLanguageDriverAt]) + ")";
  std::string text = page.name + " (" + plat::EscapeControls(page.source) + ")";
  if (plat::CodePageName(page.name).empty()) text += ": not a code page iconv knows";
  return text;
}

// What "auto" would find amiss in the code page the table names; empty
// when nothing.
std::string AutoCodePageProblem(const TableCodePage& page) {
  if (page.notAName) return plat::EscapeControls(page.source) + " holds no code page name";
  if (!page.name.empty() && plat::CodePageName(page.name).empty())
    return "the code page " + page.name + " (" + plat::EscapeControls(page.source) + ") is not known";
  return "";
}

void Join(std::string* result, const std::string& part) {
  if (!part.empty()) *result += (result->empty() ? "" : "; ") + part;
}

// A line of the report whose items are wrapped at 80 columns, the rows
// after the first indented as its text is.
void TableCheck::WrappedLine(const std::string& label, const std::vector<std::string>& items) {
  constexpr size_t kWidth = 80, kIndent = 12;
  std::string padded = label + ":";
  padded.resize(kIndent, ' ');
  std::string row = padded;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string item = plat::EscapeControls(items[i]) + (i + 1 < items.size() ? "," : "");
    if (row.size() > kIndent && row.size() + 1 + item.size() > kWidth) {
      report_ += row + "\n";
      row = std::string(kIndent, ' ');
    }
    row += (row.size() > kIndent ? " " : "") + item;
  }
  report_ += row + "\n";
}

// The field types of the table, each with how many fields are of it, in
// the order they first come: "2 Character", "1 Date", "1 Memo".
std::vector<std::string> TypeItems(const DbfHeader& header) {
  std::vector<std::pair<std::string, size_t>> seen;  // the type's word, its fields
  for (const FieldDescriptor& f : header.fields) {
    std::string word(f.row ? f.row->listWord : "?");
    word.erase(word.find_last_not_of(' ') + 1);
    auto at = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == word; });
    if (at == seen.end()) {
      seen.push_back({word, 1});
    } else {
      ++at->second;
    }
  }
  std::vector<std::string> items;
  for (const auto& [word, n] : seen) items.push_back(std::to_string(n) + " " + word);
  if (header.nullFlagsLength > 0) items.push_back("and the null flags (_NullFlags, not listed)");
  return items;
}

// The memo file --values would read: its name, then its layout and block
// size, or why it cannot be read.
std::string MemoFileText(const MemoFile& memo) {
  std::string text = memo.Name() + ": ";
  switch (memo.OpenFault()) {
    case MemoFault::kNone:
      return text + MemoLayoutName(memo.Layout()) + " layout, " + std::to_string(memo.BlockSize()) + "-byte blocks";
    case MemoFault::kMissingFile: return text + "missing";
    case MemoFault::kUnreadableFile:
      return text + "cannot be read" + (memo.OpenReason().empty() ? "" : " (" + memo.OpenReason() + ")");
    default: return text + MemoFaultText(memo.OpenFault());
  }
}

}  // namespace

int TableCheck::Run(WorkAreas& areas, const std::string& table, const CommandLine& options) {
  Text path = TablePath(table);
  named_ = table;
  values_ = WritesValues(options);
  report_ += "Table check of " + plat::EscapeControls(TableNameForUser(table)) + "\n";

  // The open, with the header bytes kept for the layout line and a refusal
  // reported as the check's result.
  WorkArea* opened = nullptr;
  {
    const ScopedHook keep(areas.hooks.headerReadHook,
                          HeaderHook([this](const uint8_t* bytes, size_t got) { KeepHead(&head_, bytes, got); }));
    const ScopedHook report(HaltReporter, HaltReport([this](uint16_t code, const Text& message, const Text& context) {
                              ReportRefusal(code, message, context);
                            }));
    opened = USE(areas, UseNameFor(path));
  }
  LayoutLine();

  WorkArea& wa = *opened;
  const DbfHeader& header = wa.header;
  Conversion c;
  c.csv = FormatOf(options) == OutputFormat::kCsv;
  c.values = WritesValues(options);
  c.skipDeleted = options.Has("--skip-deleted");
  CodePageOption codePage;
  c.codePage = ConversionCodePage(options, &codePage);
  Line("Header", std::to_string(header.headerLength) + " bytes, record length " +
                     std::to_string(header.recordLength) + ", " + Count(header.fields.size(), "field", "fields"));
  const bool memoFields = c.values && HasMemoFields(header);
  if (c.values) {
    WrappedLine("Types", TypeItems(header));
    if (memoFields) Line("Memo file", MemoFileText(wa.memo));
  }
  size_t room = 1;
  for (size_t i = 0; i < header.fields.size(); ++i) {
    c.plans.push_back(c.csv ? CsvValuePlan(wa, i) : PlanValue(wa, i, c.values));
    room = std::max(room, ValueRoom(c.plans.back()));
  }
  c.room.resize(room);
  if (c.codePage) SetUpRecoding(codePage, wa.path, header.copy, &c.recoding);
  c.asStored = !c.recoding.active && std::all_of(c.plans.begin(), c.plans.end(), WritesStoredCharacters);
  Walk w = WalkRecords(wa, c);
  if (w.readError != 0) {
    Line("Result", "the table could not be read: " + plat::LastFailureReason());
    Flush();
    return w.readError;
  }
  std::string result;
  const int64_t counted = header.recordCount;
  std::string records = std::to_string(counted) + " in the header, " + std::to_string(w.whole) + " in the file";
  if (w.whole > counted) {
    const uint64_t after = uint64_t(w.whole - counted);
    records += " (" + Count(after, "is", "are") + " not converted)";
    Join(&result, Count(after, "record", "records") + " after the header's count would not be converted");
  }
  bool halts = w.whole < counted;
  if (halts) {
    records += "; record " + std::to_string(w.whole + 1) + (w.tail > 1 ? " is cut short" : " is missing");
    result = "a conversion would halt at record " + std::to_string(w.whole + 1) + " with error " +
             std::to_string(err::kUnexpectedEnd) + " (" + ErrorText(err::kUnexpectedEnd).str() + ")";
  }
  Line("Records", records);
  Line("End byte", EndByteText(w, counted));
  const uint64_t read = uint64_t(counted < w.whole ? counted : w.whole);
  std::string deleted = std::to_string(w.deleted) + " of " + Count(read, "record", "records");
  if (w.deleted > 0) deleted += c.skipDeleted ? ", left out by --skip-deleted" : " (--skip-deleted leaves them out)";
  Line("Deleted", deleted);
  if (w.flags.total > 0) {
    Line("Flag bytes", std::to_string(w.flags.total) + " of " + Count(read, "record starts", "records start") +
                           " with neither a blank nor *:");
    List(w.flags);
    if (w.flags.total * 2 > read) {
      report_ += "  " + HeaderLengthText(header) + "\n";
      Join(&result, HeaderLengthText(header));
    } else {
      Join(&result, Count(w.flags.total, "record starts", "records start") + " with neither a blank nor *");
    }
  }
  TableCodePage page = CodePageOfTable(path, header.copy);
  Line("Code page", CodePageText(page, header.copy));
  const BreakingWords& breaking = c.csv ? kCsvBreaking : kMergeDataBreaking;
  if (w.breaking.total == 0) {
    Line("Values", breaking.none);
  } else {
    Line("Values", Count(w.breaking.total, "value", "values") + breaking.some);
    List(w.breaking);
    Join(&result, breaking.result);
  }
  if (c.values) {
    if (w.unread.total == 0) {
      Line("As stored", "none; --values reads every number, date and logical");
    } else {
      Line("As stored", Count(w.unread.total, "value", "values") + " --values cannot read would be written as stored:");
      List(w.unread);
      Join(&result, Count(w.unread.total, "value", "values") + " would be written as stored");
    }
    if (w.lost.total > 0) {
      const std::string empty = c.csv ? " would be empty values" : " would be empty lines";
      Line("Unreadable", Count(w.lost.total, "value", "values") + " --values cannot read" + empty + ":");
      List(w.lost);
      Join(&result, Count(w.lost.total, "value", "values") + empty);
    }
    if (memoFields && w.memos.total == 0) {
      Line("Memo texts", "every one can be read");
    } else if (memoFields) {
      Line("Memo texts", Count(w.memos.total, "memo text", "memo texts") + " cannot be read whole:");
      List(w.memos);
      Join(&result, Count(w.memos.total, "memo text", "memo texts") + " cannot be read whole");
    }
  }
  if (c.codePage) {
    const TableRecoding& r = c.recoding;
    if (!r.active) {
      Line("Recoding", "none: " + r.note);
    } else if (w.recoded.total == 0) {
      Line("Recoding", "from " + r.from + " to " + r.to + ": every character has an equivalent");
    } else {
      const std::string what = RecodingProblem(r.recoder.replaced, r.recoder.malformed, r);
      Line("Recoding", "from " + r.from + " to " + r.to + ": " + what + ", written as ?:");
      List(w.recoded);
      Join(&result, what);
    }
    if (codePage.from == kAutoCodePage) Join(&result, AutoCodePageProblem(page));
  }
  Line("Result", result.empty() ? "converts cleanly" : result);
  Flush();
  CloseAll(areas);
  return result.empty() ? kCheckClean : kCheckProblems;
}

int CheckTable(WorkAreas& areas, const std::string& table, const CommandLine& options) {
  return TableCheck().Run(areas, table, options);
}
