#pragma once
// How a conversion writes its values, as the command line asks: --values
// (numbers, dates and logicals as their values), --codepage=FROM[:TO] (the
// code page the table's text is in, a name or "auto": the table's .cpg file
// or language-driver byte; and the one DEFAULT.REC gets, 437, the word
// processor's, unless TO is given) and --skip-deleted (the records marked
// deleted left out).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/codepage_option.h"
#include "app/value_text.h"
#include "base/text.h"
#include "platform/codepage.h"
#include "table/memo_file.h"
#include "table/workarea.h"

// The conversion for the open table: the recoder opened, or not when "auto"
// found no code page the table names (its bytes are then written as
// stored, and `note` says so).
struct TableRecoding {
  bool active = false;
  plat::Recoder recoder;
  std::string from, to;  // the code pages as named
  std::string note;
};
// `header`: the table's first 32 bytes.
void SetUpRecoding(const CodePageOption& option, const Text& tablePath, const uint8_t header[32],
                   TableRecoding* out);
// `text` as `r` recodes it, in *buffer, which is reused and grows to the
// longest result.
std::string_view RecodedValue(TableRecoding* r, std::string_view text, std::string* buffer);

// Values of one kind a conversion met, and where it met the first.
struct TalliedValues {
  uint64_t count = 0;
  int32_t firstRecord = 0;
  std::string firstField;
};
// What a conversion with options met on its way, for the lines that say so.
struct MergeTally {
  TalliedValues unread;  // values --values could not read, written as stored
  TalliedValues lost;    // binary values that are none, written as empty lines
  // Memo texts that could not be read, written as empty lines, by why
  // (indexed by MemoFault), and those cut at the reader's limit.
  std::array<TalliedValues, kMemoFaultCount> memoLost;
  TalliedValues memoCut;
  std::string memoFile;         // the memo file's name (empty: none was looked for)
  uint64_t deletedLeftOut = 0;  // records --skip-deleted left out
};

// Counts what the conversion met in a value it read (ValueText) in field
// `field` of the current record of `table`; the first of each kind is named
// in the run's note.
void NoteRead(const WorkArea& table, MergeTally* tally, uint8_t field, const ValueRead& read);

// The default is the plain conversion: every record, character values as
// stored, the type word for every other type.
struct MergeOptions {
  bool values = false;                // numbers, dates and logicals as their values
  bool skipDeleted = false;           // the records marked deleted left out
  TableRecoding* recoding = nullptr;  // character values (and values) recoded when active
  MergeTally* tally = nullptr;        // what the options met (none kept when null)
  bool csv = false;                   // written as CSV: a value is a field of a row, not a line
};
// Whether `o` asks for more than the plain conversion.
bool HasOptions(const MergeOptions& o);

struct CommandLine;
// How the tables of a run with `cl` are opened: the later families and
// their memo files with --values (and CSV), and a refusal of one without it that
// says so.
TableOpening TableOpeningFor(const CommandLine& cl);
// The options of `cl` for `table` (and its --format: CSV writes values,
// recoded into UTF-8); `recoding` receives the conversion --codepage asks
// for, `tally` what the conversion meets.
MergeOptions MergeOptionsFor(const CommandLine& cl, const WorkArea& table, TableRecoding* recoding,
                             MergeTally* tally);

// The lines that tell what a finished conversion could not write as asked
// (characters without an equivalent, malformed sequences of the source,
// values written as stored or as empty lines, memo texts that could not be
// read or were cut) and the records it left out; none when there is
// nothing to tell.
std::vector<std::string> ConversionNotes(const MergeOptions& o);
// True when DEFAULT.REC is recoded into UTF-8: the viewer decodes it then.
bool WritesUtf8(const MergeOptions& o);
