// The --values and --codepage options: what they ask of a conversion once
// the table is open.
#include "app/merge_options.h"

#include "app/command_line.h"
#include "table/table_names.h"
#include "table/workarea.h"

void SetUpRecoding(const CodePageOption& option, const Text& tablePath, uint8_t languageDriver,
                   TableRecoding* out) {
  if (out->active) plat::RecoderClose(&out->recoder);
  *out = TableRecoding{};
  out->to = option.to;
  out->from = option.from;
  if (option.from == kAutoCodePage) {
    TableCodePage named = CodePageOfTable(tablePath, languageDriver);
    if (named.name.empty()) {
      out->note = "the table names no code page; its bytes are written as stored";
      return;
    }
    if (plat::CodePageName(named.name).empty()) {
      out->note = "the code page " + named.name + " (" + named.source + ") is not known; the bytes are written as stored";
      return;
    }
    out->from = named.name;
  }
  out->active = plat::RecoderOpen(&out->recoder, out->from, out->to);
}

std::string ReplacedCharactersNote(const TableRecoding& r) {
  if (!r.active || r.recoder.replaced == 0) return "";
  const uint64_t n = r.recoder.replaced;
  return std::to_string(n) + (n == 1 ? " character has" : " characters have") + " no equivalent in code page " +
         r.to + " and " + (n == 1 ? "was" : "were") + " written as ?";
}

MergeOptions MergeOptionsFor(const CommandLine& cl, const Text& tablePath, TableRecoding* recoding) {
  MergeOptions o;
  o.values = cl.Has("--values");
  if (cl.Has("--codepage")) {
    const WorkArea* wa = CurrentWorkArea();
    SetUpRecoding(ParseCodePageOption(cl.Value("--codepage")), tablePath, wa ? wa->header[kLanguageDriverAt] : 0,
                  recoding);
    o.recoding = recoding;
  }
  return o;
}
