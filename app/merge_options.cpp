// The --values, --codepage and --skip-deleted options: what they ask of a
// conversion once the table is open, and what they tell after it.
#include "app/merge_options.h"

#include "app/command_line.h"
#include "app/output_format.h"
#include "platform/escape_controls.h"
#include "table/fields.h"
#include "table/navigation.h"
#include "table/table_names.h"
#include "table/workarea.h"

namespace {

// The table's code page as "auto" finds it: empty, with `why` set, when
// the table names none iconv knows (`none`: it names none at all).
std::string AutoCodePage(const Text& tablePath, const uint8_t header[32], std::string* why, bool* none) {
  const TableCodePage named = CodePageOfTable(tablePath, header);
  *none = false;
  if (named.notAName) {
    *why = plat::EscapeControls(named.source) + " holds no code page name";
    return "";
  }
  if (named.name.empty()) {
    *why = "the table names no code page";
    *none = true;
    return "";
  }
  if (plat::CodePageName(named.name).empty()) {
    *why = "the code page " + named.name + " (" + plat::EscapeControls(named.source) + ") is not known";
    return "";
  }
  return named.name;
}

// "1 character has", "2 characters have": a count and its noun and verb.
std::string Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "record 7, field BORN", with "first: " before it when there were more.
std::string Where(const TalliedValues& v) {
  return std::string(v.count == 1 ? "" : "first: ") + "record " + std::to_string(v.firstRecord) + ", field " +
         plat::EscapeControls(v.firstField);
}

// Why memo texts were lost, naming the memo file: the file itself, for
// every memo alike, or the first memo of a fault of its own.
std::string WhyMemosLost(MemoFault fault, const MergeTally& t) {
  const std::string file = plat::EscapeControls(t.memoFile);
  switch (fault) {
    case MemoFault::kMissingFile: return file + " is missing";
    case MemoFault::kUnreadableFile: return file + " cannot be read";
    case MemoFault::kDamagedHeader: return file + " has a damaged header";
    default:
      return std::string(MemoFaultText(fault)) + " in " + file + " (" + Where(t.memoLost[size_t(fault)]) + ")";
  }
}

// The first value of each kind of trouble is named in the run's note.
void NoteValue(const WorkArea& table, TalliedValues* values, uint8_t field) {
  if (values->count++ == 0) {
    values->firstRecord = RecNo(table);
    values->firstField = Field(table, field).str();
  }
}

}  // namespace

TableOpening TableOpeningFor(const CommandLine& cl) {
  TableOpening o;
  o.laterFamilies = WritesValues(cl);
  o.laterFamiliesHint = "karvelo --values reads it";
  return o;
}

void SetUpRecoding(const CodePageOption& option, const Text& tablePath, const uint8_t header[32],
                   TableRecoding* out) {
  *out = TableRecoding{};  // closes the conversion it held
  out->to = option.to;
  out->from = option.from;
  if (option.from == kAutoCodePage) {
    std::string why;
    bool none = false;
    out->from = AutoCodePage(tablePath, header, &why, &none);
    if (out->from.empty() && option.fallback.empty()) {
      out->note = why + (none ? "; its bytes are written as stored" : "; the bytes are written as stored");
      return;
    }
    if (out->from.empty()) {
      out->note = why + "; its text is read as code page " + option.fallback;
      out->from = option.fallback;
    }
  }
  out->active = plat::RecoderOpen(&out->recoder, out->from, out->to);
}

void NoteRead(const WorkArea& table, MergeTally* tally, uint8_t field, const ValueRead& read) {
  if (read.from == ValueFrom::kUnread) NoteValue(table, &tally->unread, field);
  if (read.from == ValueFrom::kLost)
    NoteValue(table, read.memoFault == MemoFault::kNone ? &tally->lost : &tally->memoLost[size_t(read.memoFault)],
              field);
  if (read.memoCut) NoteValue(table, &tally->memoCut, field);
}

std::string_view RecodedValue(TableRecoding* r, std::string_view text, std::string* buffer) {
  const size_t room = plat::RecodeRoom(r->recoder, text.size());
  if (room == 0) {
    buffer->clear();
    plat::Recode(&r->recoder, text, buffer);
    return *buffer;
  }
  if (buffer->size() < room) buffer->resize(room);
  return {buffer->data(), plat::RecodeInto(&r->recoder, text, buffer->data())};
}

bool HasOptions(const MergeOptions& o) {
  return o.values || o.skipDeleted || (o.recoding && o.recoding->active);
}

MergeOptions MergeOptionsFor(const CommandLine& cl, const WorkArea& table, TableRecoding* recoding,
                             MergeTally* tally) {
  MergeOptions o;
  o.values = WritesValues(cl);
  o.csv = FormatOf(cl) == OutputFormat::kCsv;
  o.skipDeleted = cl.Has("--skip-deleted");
  o.tally = tally;
  if (CodePageOption codePage; ConversionCodePage(cl, &codePage)) {
    SetUpRecoding(codePage, table.path, table.header.copy, recoding);
    o.recoding = recoding;
  }
  return o;
}

std::vector<std::string> ConversionNotes(const MergeOptions& o) {
  std::vector<std::string> notes;
  if (const TableRecoding* r = o.recoding; r && r->active) {
    if (const uint64_t n = r->recoder.replaced)
      notes.push_back(Counted(n, "character has", "characters have") + " no equivalent in code page " + r->to +
                      " and " + (n == 1 ? "was" : "were") + " written as ?");
    if (const uint64_t n = r->recoder.malformed)
      notes.push_back(Counted(n, "sequence of bytes is", "sequences of bytes are") + " not valid in code page " +
                      r->from + " and " + (n == 1 ? "was" : "were") + " written as ?");
  }
  const char* const anEmptyValue = o.csv ? "an empty value" : "an empty line";
  const char* const emptyValues = o.csv ? "empty values" : "empty lines";
  if (const MergeTally* t = o.tally) {
    if (const uint64_t n = t->unread.count)
      notes.push_back(Counted(n, "unreadable value was", "unreadable values were") + " written as stored (" +
                      Where(t->unread) + ")");
    if (const uint64_t n = t->lost.count)
      notes.push_back(Counted(n, "unreadable value was", "unreadable values were") + " written as " +
                      (n == 1 ? anEmptyValue : emptyValues) + " (" + Where(t->lost) + ")");
    for (size_t fault = 0; fault < t->memoLost.size(); ++fault)
      if (const uint64_t n = t->memoLost[fault].count)
        notes.push_back(Counted(n, "memo text was", "memo texts were") + " written as " +
                        (n == 1 ? anEmptyValue : emptyValues) + ": " + WhyMemosLost(MemoFault(fault), *t));
    if (const uint64_t n = t->memoCut.count)
      notes.push_back(Counted(n, "memo text was", "memo texts were") + " cut after its first " +
                      std::to_string(kMemoTextMax) + " bytes (" + Where(t->memoCut) + ")");
    if (const uint64_t n = t->deletedLeftOut)
      notes.push_back(Counted(n, "deleted record was", "deleted records were") + " left out");
  }
  return notes;
}

bool WritesUtf8(const MergeOptions& o) {
  return o.recoding && o.recoding->active && plat::CodePageName(o.recoding->to) == "UTF-8";
}
