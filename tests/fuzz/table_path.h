#pragma once
// One table given as bytes, through the program's own path: the bytes become
// a table in the current folder (and, after the memo mark, its memo file
// beside it, as .DBT and as .FPT), then start-up, USE, every field described,
// the merge data of every field written through the writer core (which walks
// every record with SkipOn, reading the character values where they are
// stored), a second walk that asks for every field of every record one by one
// and compares each value with the whole record decoded, a third that writes
// them with the options of values, deleted records and code pages, a fourth
// as CSV rows, and CloseAll. That run twice: as the plain program opens tables, and as
// --values does (the later families, their types and the memo file). Then
// the memo file's bytes (without a mark, the table's) read as a memo file of
// each layout. Shared by the fuzzer and the regression test, so both run
// exactly the same code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/merge_options.h"
#include "app/merge_writer.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/process.h"
#include "table/decode.h"
#include "table/fields.h"
#include "table/memo_file.h"
#include "table/navigation.h"
#include "table/use.h"
#include "table/workarea.h"
#include "tests/fuzz/memo_mark.h"

namespace fuzzpath {

inline constexpr char kTableName[] = "FUZZ.DBF";
inline constexpr char kMemoNames[][9] = {"FUZZ.DBT", "FUZZ.FPT"};
inline constexpr char kOutputName[] = "FUZZ.REC";
inline constexpr char kOptionsOutputName[] = "FUZZOPT.REC";

// How one run of the program ended.
struct RunOutcome {
  int code = 0;         // 0 after a clean conversion, else the halt's code
  bool halted = false;  // ended through Halt (the halt screen or a run-time stop)
  bool converted = false;
  int32_t records = 0;  // RecCount of the opened table
  int32_t reads = 0;    // records read while the merge data was written
  int32_t mismatches = 0;  // values asked for one by one that differ from the whole record decoded
};

struct Outcome {
  RunOutcome plain;    // the tables the program opens without options
  RunOutcome later;    // with the later families, as --values opens them
  int code = 0;        // -1 when the files could not be written (not the input's fault)
  int32_t memoOddities = 0;  // memo texts that break the reader's promises
};

// Writes a file; false when it cannot be written.
inline bool WriteFile(const char* name, const uint8_t* data, size_t size) {
  plat::File f;
  if (plat::FileCreate(&f, name, false) != 0) return false;
  int rc = size ? plat::FileWrite(&f, data, size) : 0;
  return plat::FileClose(&f) == 0 && rc == 0;
}

// Describes field n the way the field list does, and once more through each
// query, so every descriptor is read whatever BuildFieldDescriptions keeps.
inline unsigned DescribeField(const WorkArea& table, uint8_t n) {
  return unsigned(Field(table, n).size()) + FieldType(table, n) + FieldLen(table, n) + FieldDec(table, n);
}

// The program run for one table; its return value is the first failing
// write's I/O result (0 when all went out).
inline plat::TextFile g_output;
inline bool g_laterFamilies = false;  // this run opens tables as --values does
inline bool g_returned = false;
inline int32_t g_records = 0;
inline int32_t g_reads = 0;
inline int32_t g_mismatches = 0;
inline void CountRead() { ++g_reads; }

// The bytes of field n's slot that make its value (a D slot's last two are
// not part of it); the tests of decoding on demand compare them too.
inline size_t SlotValueBytes(const WorkArea& table, uint8_t n) {
  FieldType(table, n);  // the number checked
  const FieldDescriptor& f = table.header.fields[n - 1];
  return f.decoding == Decoding::kDate ? 9 : SlotSize(f);
}

// Every record again: its fields asked for one by one, starting at a field
// that turns with the record number, some twice; then the whole record
// decoded, and every value compared.
inline void CompareOnDemandWithWholeRecords(WorkArea& table) {
  const int count = FieldCount(table);
  GoTop(table);
  while (!dEOF(table)) {
    std::vector<std::vector<uint8_t>> asked(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
      const uint8_t n = uint8_t(1 + (i + RecNo(table)) % count);
      const uint8_t* slot = FieldAddress(table, n);
      asked[n].assign(slot, slot + SlotValueBytes(table, n));
      if (i % 3 == 0) FieldAddress(table, n);
    }
    DecodeRecord(table);
    for (int n = 1; n <= count; ++n) {
      const uint8_t* slot = FieldAddress(table, uint8_t(n));
      if (asked[size_t(n)] != std::vector<uint8_t>(slot, slot + SlotValueBytes(table, uint8_t(n)))) ++g_mismatches;
    }
    SKIP(table, 1);
  }
}

// The same fields written once more as --values, --skip-deleted and a
// recoding from UTF-8 write them, so every stored value also goes through
// the readers of numbers, dates and logicals and the UTF-8 decoder; and
// (`csv`) as CSV rows recoded from 1252 into UTF-8, so they also go
// through the quoting and the recoding by table.
inline int WriteWithOptions(WorkArea& table, const std::vector<int32_t>& fields, bool csv) {
  TableRecoding recoding;
  recoding.from = csv ? "1252" : "UTF-8";
  recoding.to = csv ? "UTF-8" : "437";
  recoding.active = plat::RecoderOpen(&recoding.recoder, recoding.from, recoding.to);
  MergeTally tally;
  MergeOptions options;
  options.values = true;
  options.skipDeleted = !csv;
  options.csv = csv;
  options.recoding = &recoding;
  options.tally = &tally;
  GoTop(table);
  plat::TextAssign(&g_output, kOptionsOutputName);
  int rc = plat::TextRewrite(&g_output);
  if (rc == 0) rc = WriteMergeRecords(table, &g_output, fields, options);
  int closed = plat::TextClose(&g_output);
  return rc != 0 ? rc : closed;
}

inline int ConvertProgram() {
  StartUp();
  WorkAreas areas;
  areas.opening.laterFamilies = g_laterFamilies;
  WorkArea& table = *USE(areas, kTableName);
  g_records = RecCount(table);
  areas.hooks.recordReadHook = CountRead;  // after record 1: the walk reads 2..N, then N again
  BuildFieldDescriptions(table);
  std::vector<int32_t> fields;
  volatile unsigned sink = 0;
  for (int i = 1; i <= FieldCount(table); ++i) {
    sink = sink + DescribeField(table, uint8_t(i));
    fields.push_back(i);
  }
  plat::TextAssign(&g_output, kOutputName);
  int rc = plat::TextRewrite(&g_output);
  if (rc == 0) rc = WriteMergeData(table, &g_output, fields);
  int closed = plat::TextClose(&g_output);
  if (rc == 0) rc = closed;
  areas.hooks.recordReadHook = nullptr;
  if (rc == 0) CompareOnDemandWithWholeRecords(table);
  if (rc == 0) rc = WriteWithOptions(table, fields, false);
  if (rc == 0) rc = WriteWithOptions(table, fields, true);
  CloseAll(areas);
  g_returned = true;
  return rc;
}

// A text with its line breaks kept, put on one line as the memo reader puts
// it: each line break (CR LF one) a blank, trailing blanks cut.
inline std::string OnOneLine(std::string_view kept) {
  std::string line;
  bool afterCr = false;
  for (char c : kept) {
    if (c != '\n' || !afterCr) line += c == '\r' || c == '\n' ? ' ' : c;
    afterCr = c == '\r';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The memo file's bytes (the table's, in an input without a memo mark) as a
// memo file of each layout: the first blocks, the first blocks after the
// header, the block numbers its first bytes spell and one beyond any file,
// each on one line and with its line breaks kept. Counts the texts that
// break the reader's promises: one given with a fault, one longer than the
// limit, one that ends in a blank (or a kept line break), and a text with
// its line breaks that is not the one on one line with them.
inline int32_t ReadAsMemoFiles(const char* file, const uint8_t* data, size_t size) {
  int32_t odd = 0;
  auto check = [&](const MemoText& t) {
    const char last = t.text.empty() ? 'x' : t.text.back();
    if ((t.fault != MemoFault::kNone && !t.text.empty()) || t.text.size() > kMemoTextMax || last == ' ')
      ++odd;
    return last;
  };
  auto both = [&](auto read) {
    const MemoText line = read(MemoLines::kOneLine);
    check(line);
    const std::string oneLine(line.text);
    const MemoFault fault = line.fault;
    const bool cut = line.cut;
    const MemoText kept = read(MemoLines::kKept);
    const char last = check(kept);
    if (last == '\r' || last == '\n' || kept.fault != fault || kept.cut != cut || OnOneLine(kept.text) != oneLine)
      ++odd;
  };
  for (MemoLayout layout : {MemoLayout::kDbase3, MemoLayout::kDbase4, MemoLayout::kFoxPro}) {
    MemoFile memo = MemoFile::Open(file, layout);
    const uint64_t afterHeader = memo.BlockSize() > 0 ? 512 / memo.BlockSize() : 0;
    for (uint64_t b = 0; b < 8; ++b) {
      both([&](MemoLines lines) { return memo.Read(b, lines); });
      both([&](MemoLines lines) { return memo.Read(afterHeader + b, lines); });
    }
    both([&](MemoLines lines) { return memo.ReadField(data, size < 10 ? size : 10, false, lines); });
    if (size >= 4) both([&](MemoLines lines) { return memo.ReadField(data, 4, true, lines); });
    both([&](MemoLines lines) { return memo.Read(UINT64_MAX, lines); });
  }
  return odd;
}

// One run of the program on the table written.
inline RunOutcome RunOnce(bool laterFamilies) {
  plat::HeadlessReset();
  g_laterFamilies = laterFamilies;
  g_returned = false;
  g_records = g_reads = g_mismatches = 0;
  plat::HeadlessRun run = plat::RunHeadless({kTableName}, ConvertProgram);
  if (g_output.open) plat::TextClose(&g_output);  // a halt while writing
  RunOutcome out;
  out.code = run.exitCode;
  out.halted = !g_returned;
  out.converted = g_returned && run.exitCode == 0;
  out.records = g_records;
  out.reads = g_reads;
  out.mismatches = g_mismatches;
  return out;
}

inline Outcome ConvertTableBytes(const uint8_t* data, size_t size) {
  Outcome out;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t mark = input.find(kMemoMark);
  const size_t tableSize = mark == std::string_view::npos ? size : mark;
  const uint8_t* memo = mark == std::string_view::npos ? data : data + mark + kMemoMark.size();
  const size_t memoSize = mark == std::string_view::npos ? size : size - mark - kMemoMark.size();
  bool written = WriteFile(kTableName, data, tableSize);
  for (const char* name : kMemoNames) {
    if (mark == std::string_view::npos) {
      plat::FileErase(name);
    } else {
      written = written && WriteFile(name, memo, memoSize);
    }
  }
  if (!written) {
    out.code = -1;
    return out;
  }
  out.plain = RunOnce(false);
  out.later = RunOnce(true);
  out.memoOddities = ReadAsMemoFiles(mark == std::string_view::npos ? kTableName : kMemoNames[0], memo, memoSize);
  return out;
}

}  // namespace fuzzpath
