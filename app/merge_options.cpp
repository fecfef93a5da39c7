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

}  // namespace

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

void NoteUnread(const WorkArea& table, MergeTally* tally, uint8_t field) {
  if (tally->unread++ == 0) {
    tally->firstUnreadRecord = RecNo(table);
    tally->firstUnreadField = Field(table, field).str();
  }
}

bool HasOptions(const MergeOptions& o) {
  return o.values || o.skipDeleted || (o.recoding && o.recoding->active);
}

MergeOptions MergeOptionsFor(const CommandLine& cl, const WorkArea& table, TableRecoding* recoding,
                             MergeTally* tally) {
  MergeOptions o;
  o.values = WritesValues(cl);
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
  if (const MergeTally* t = o.tally) {
    if (const uint64_t n = t->unread)
      notes.push_back(Counted(n, "unreadable value was", "unreadable values were") + " written as stored (" +
                      (n == 1 ? "" : "first: ") + "record " + std::to_string(t->firstUnreadRecord) + ", field " +
                      plat::EscapeControls(t->firstUnreadField) + ")");
    if (const uint64_t n = t->deletedLeftOut)
      notes.push_back(Counted(n, "deleted record was", "deleted records were") + " left out");
  }
  return notes;
}

bool WritesUtf8(const MergeOptions& o) {
  return o.recoding && o.recoding->active && plat::CodePageName(o.recoding->to) == "UTF-8";
}
