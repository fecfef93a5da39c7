// The records of a conversion with options, put together by a recipe worked
// out once per run, as the plain conversion's are: the constant text of a
// record (the words of the types whose values are not written, the "\" and
// CR LF that end the field lines, the empty line that ends the record) in
// pieces copied whole, and between them the values that change from record
// to record, written as the options ask and recoded when --codepage is
// given. In CSV a record is a row: its values, each quoted where it must
// be, separated by commas, and CR LF.
#include "app/option_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/chosen_fields.h"
#include "app/record_recipe.h"
#include "app/value_text.h"
#include "base/blank_scan.h"
#include "base/csv_field.h"
#include "base/number_scan.h"
#include "base/short_copy.h"
#include "platform/recode_tables.h"
#include "runtime/country.h"
#include "table/fields.h"
#include "table/navigation.h"

namespace {

constexpr size_t kStep = kRecipeStep;
// A long text recoded byte by byte goes out in pieces of this many bytes.
constexpr size_t kRecodedPiece = 64 * 1024;
// A memo's text up to this long is put in its line like any value; a
// longer one goes through the text file's writes.
constexpr size_t kShortMemo = 512;

// How a value reaches its line.
enum class Way : uint8_t {
  kAsIs,       // copied into the line, or written there
  kAsciiAsIs,  // the same, then recoded from its first byte past ASCII on (a recoding that keeps ASCII)
  kRecoded,    // recoded whole (a recoding that does not keep ASCII)
  // A memo's text (up to a MiB): put in its line when short, otherwise
  // through the text file's own writes, as a text whose recoding cannot say
  // how long its result may be (a source read through iconv).
  kLong,
};

// How the record's loop puts a value: the shapes most values have in a few
// steps each (a value out of its shape goes the long way, PutValue), the
// rest the long way.
enum class Put : uint8_t {
  // A C value copied in whole steps (inSteps): one to four of them.
  kSteps1,
  kSteps2,
  kSteps3,
  kSteps4,
  kNumber,      // N, F of up to 16 bytes: digits with a point, copied in one step
  kDate,        // D: eight digits of a calendar day, or none
  kLogical,     // L: a logical letter, or none
  kOther,       // the long way
};

// A chosen field whose value changes from record to record, and the
// constant text after it up to the next such field.
struct ValuePiece {
  uint8_t field = 0;
  ValuePlan value;
  Way way = Way::kAsIs;
  Put put = Put::kOther;
  bool recoded = false;  // its text takes the output code page
  // A C field's characters copied in whole steps (CopyInSteps), where the
  // record holds the bytes past it that they read.
  bool inSteps = false;
  bool readPast = false;  // the record holds the 15 bytes past the field a recoding may read
  size_t valueRoom = 0;  // the most bytes its value takes in the line (kLong: inLine's)
  size_t inLine = 0;     // kLong: the longest text put in its line (0: none is)
  // CSV: its text holds a comma, a quote or a line break only where the
  // record does (its characters, or a value written from them), so a
  // record without one needs no look at it.
  bool quotesAsRecord = false;
  uint32_t textAt = 0;
  uint32_t textLength = 0;
  uint16_t numberField = 0;  // kNumber: NumberField of its width
  // The first step of the constant text after it, kept here to be copied
  // without a look at the recipe's text.
  char textStep[kStep] = {};
};

// Bytes of the record, in CSV those whose commas, quotes and line breaks
// may reach a value's text.
struct RecordSpan {
  uint16_t offset = 0;
  uint16_t length = 0;
};

struct Recipe : RecordRecipe<ValuePiece> {
  size_t recordMax = 0;  // the longest record, and a step
  size_t valueMax = 1;   // the longest value text written before its recoding
  bool recodes = false;  // some value is recoded
  bool longs = false;    // some value is kLong
  bool csv = false;      // a CSV row
  std::vector<RecordSpan> quoteSpans;  // CSV: the bytes of the record to look at for quotes
};

Way WayOf(const ValuePlan& value, const plat::Recoder* recoder, bool recoded) {
  if (HoldsLongText(value) || (recoded && plat::RecodeRoom(*recoder, 1) == 0)) return Way::kLong;
  if (!recoded) return Way::kAsIs;
  return plat::KeepsAscii(*recoder) ? Way::kAsciiAsIs : Way::kRecoded;
}

// The shape of `p`'s values, its way and steps known. A shape's text is
// ASCII, written as it is where the recoding keeps ASCII.
Put PutOf(const ValuePiece& p) {
  using namespace value_shapes;
  const ValuePlan& v = p.value;
  if (p.inSteps) return Put(uint8_t(Put::kSteps1) + CopyStepsBytes(v.width) / kCopyStep - 1);
  if ((p.way != Way::kAsIs && p.way != Way::kAsciiAsIs) || v.nullBit >= 0 || !v.word.empty()) return Put::kOther;
  switch (v.type) {
    case Decoding::kNumber:
      // The copy in one step reads 16 bytes from its first character.
      return v.width <= kNumberLook && v.untilEnd >= v.width + kNumberLook ? Put::kNumber : Put::kOther;
    case Decoding::kDate:
      return v.width == kDateTextLen && std::endian::native == std::endian::little ? Put::kDate : Put::kOther;
    case Decoding::kLogical: return v.width >= 1 ? Put::kLogical : Put::kOther;
    default: return Put::kOther;
  }
}

ValuePiece PlanPiece(const WorkArea& table, const ValuePlan& value, uint8_t field, const plat::Recoder* recoder,
                     bool csv) {
  ValuePiece p;
  p.field = field;
  p.value = value;
  p.recoded = recoder != nullptr;
  p.way = WayOf(value, recoder, p.recoded);
  const uint8_t width = value.width;
  p.inSteps = value.type == Decoding::kText && value.nullBit < 0 && p.way != Way::kRecoded && width >= 1 &&
              width <= kStepsTrimMax && size_t{value.offset} + CopyStepsBytes(width) <= table.header.recordLength;
  p.put = PutOf(p);
  p.readPast = size_t{value.offset} + width + kStep - 1 <= table.header.recordLength;
  size_t room = p.inSteps ? CopyStepsBytes(width) : ValueRoom(value);
  if (p.put == Put::kNumber) {
    room = value_shapes::kNumberLook;
    p.numberField = uint16_t(NumberField(width));
  }
  if (p.way == Way::kLong) {
    // Only a memo's text is put in its line, and only when its recoding
    // (if any) can say how long the result may be.
    const bool inLined = HoldsLongText(value) && (!p.recoded || plat::RecodeRoom(*recoder, 1) > 0);
    if (!inLined) return p;
    p.inLine = room = kShortMemo;
  }
  p.valueRoom = p.recoded ? plat::RecodeRoom(*recoder, room) : room;
  // A C value copied in steps and recoded where it lies (RecodeCopied)
  // reads and writes up to a step's room and its steps again past them.
  if (p.inSteps && p.recoded) p.valueRoom = std::max(p.valueRoom, 2 * room + plat::ByteTable::kRoom);
  if (csv) {
    p.valueRoom = CsvFieldRoom(p.valueRoom);
    p.quotesAsRecord = (p.way == Way::kAsIs || p.way == Way::kAsciiAsIs) &&
                       (!recoder || plat::GivesAsciiOnlyFromAscii(*recoder));
  }
  return p;
}

// Whether the text of `p`, put the long way, needs a look for CSV's quotes
// only where its bytes in the record hold a comma, a quote or a line break.
// (Characters copied in steps are looked at as they are copied, and a
// shape's text never needs one.)
bool QuotesAsRecord(const ValuePiece& p) { return p.quotesAsRecord && p.put == Put::kOther; }

// The bytes of the fields whose texts QuotesAsRecord tells by the record,
// in spans of the record: fields less than a step apart share one.
std::vector<RecordSpan> QuoteSpans(const std::vector<ValuePiece>& pieces) {
  std::vector<RecordSpan> fields;
  for (const ValuePiece& p : pieces)
    if (QuotesAsRecord(p) && p.value.width > 0) fields.push_back({p.value.offset, p.value.width});
  std::sort(fields.begin(), fields.end(), [](RecordSpan a, RecordSpan b) { return a.offset < b.offset; });
  std::vector<RecordSpan> spans;
  for (const RecordSpan f : fields) {
    if (!spans.empty() && f.offset <= size_t{spans.back().offset} + spans.back().length + kStep) {
      RecordSpan& last = spans.back();
      last.length = uint16_t(std::max<size_t>(last.length, size_t{f.offset} + f.length - last.offset));
    } else {
      spans.push_back(f);
    }
  }
  return spans;
}

// CSV: whether the spans of `record` hold a comma, a quote or a line break.
bool SpansNeedQuotes(const uint8_t* record, const std::vector<RecordSpan>& spans) {
  for (const RecordSpan s : spans)
    if (NeedsCsvQuotes(record + s.offset, s.length)) return true;
  return false;
}

Recipe Plan(WorkArea& table, std::span<const int32_t> fields, const MergeOptions& options,
            const plat::Recoder* recoder) {
  Recipe r;
  r.csv = options.csv;
  std::string word;
  for (size_t i = 0; i < fields.size(); ++i) {
    const uint8_t field = FieldNo(fields[i]);
    FieldType(table, field);  // the field number checked as the plain plan checks it
    const ValuePlan value =
        r.csv ? CsvValuePlan(table, size_t{field} - 1) : PlanValue(table, size_t{field} - 1, options.values);
    if (!value.word.empty() || value.type == Decoding::kNone) {
      // None for a type the table part does not know.
      word.clear();
      if (r.csv)
        AppendCsvField(value.word, &word);
      else
        word = value.word;
      r.AddText(word);
    } else {
      const ValuePiece& p = r.AddValue(PlanPiece(table, value, field, recoder, r.csv));
      r.valueMax = std::max(r.valueMax, ValueRoom(value));
      r.recodes = r.recodes || p.recoded;
      r.longs = r.longs || p.way == Way::kLong;
    }
    if (r.csv)
      r.EndCsvField(i, fields.size());
    else
      r.EndLine(i, fields.size());
  }
  if (r.csv) {
    r.Pad();
    r.quoteSpans = QuoteSpans(r.values);
  } else {
    r.Finish();
  }
  r.recordMax = r.leadLength + kStep;
  for (ValuePiece& p : r.values) {
    r.recordMax += p.valueRoom + p.textLength;
    std::memcpy(p.textStep, r.text.data() + p.textAt, kStep);  // the text is padded by a step
  }
  return r;
}

// A value the run's notes tell of: written as stored, lost, or a memo cut.
bool Noted(ValueRead read) {
  static_assert(uint8_t(ValueFrom::kUnread) + 1 == uint8_t(ValueFrom::kLost));
  return uint8_t(uint8_t(read.from) - uint8_t(ValueFrom::kUnread)) <= 1 || read.memoCut;
}

// What every value is put with, the same for every record; a record's loop
// takes a copy of its own.
struct LineTools {
  plat::Recoder* recoder = nullptr;
  const plat::ByteTable* byteTable = nullptr;  // the recoder's, where it reads the source by table
  uint8_t* scratch = nullptr;  // a value's text before its recoding (room for the longest)
  const WorkArea* table = nullptr;
  MergeTally* tally = nullptr;
  uint8_t dateFormat = 0;
  uint8_t dateSeparator = 0;  // the one of dateFormat
};

// The value's text, noting one that is not written as read. In line, as
// PutValue is in the one call that puts a value the long way (PutOther).
[[gnu::always_inline]] inline ValueRead ReadValue(const ValuePiece& p, const uint8_t* record, uint8_t* room,
                                                  const LineTools& t, std::string_view* text) {
  const ValueRead read = ValueText(p.value, record, t.dateFormat, room, text);
  if (Noted(read)) NoteRead(*t.table, t.tally, p.field, read);
  return read;
}

// The text recoded whole at dst (a recoding that does not keep ASCII);
// returns its end. Out of line, as the two below: the loop that puts the
// values keeps to what every value does.
[[gnu::noinline]] uint8_t* PutRecoded(const ValuePiece& p, const uint8_t* record, uint8_t* dst, const LineTools& t) {
  std::string_view text;
  ReadValue(p, record, t.scratch, t, &text);
  return dst + plat::RecodeInto(t.recoder, text, reinterpret_cast<char*>(dst));
}

// `text`, put at dst as it is, recoded from its byte `kept` on, the first
// past ASCII; returns its end.
[[gnu::noinline]] uint8_t* RecodeRest(std::string_view text, size_t kept, uint8_t* dst, const LineTools& t) {
  std::string_view rest = text.substr(kept);
  if (rest.data() == reinterpret_cast<const char*>(dst + kept)) {
    // Written where its recoding goes: recoded from a copy.
    std::memcpy(t.scratch, rest.data(), rest.size());
    rest = {reinterpret_cast<const char*>(t.scratch), rest.size()};
  }
  return dst + kept + plat::RecodeInto(t.recoder, rest, reinterpret_cast<char*>(dst + kept));
}

// The C value copied at dst, `length` bytes long with its bytes past ASCII
// at the bits of `pastAscii` (CopiedText's, handed over in registers),
// recoded from its first byte past ASCII on: read where the record holds
// it, or, where the record ends too soon after it for the recoding's reads
// past its end, from a copy in the scratch block. Returns its end.
[[gnu::noinline]] uint8_t* RecodeCharacters(const ValuePiece& p, const uint8_t* stored, uint8_t* dst,
                                            const LineTools& t, size_t length, uint64_t pastAscii) {
  const uint8_t* from = stored;
  if (!p.readPast) {
    CopyTextSteps(t.scratch, reinterpret_cast<const char*>(stored), p.value.width);
    from = t.scratch;
  }
  const size_t ascii = size_t(std::countr_zero(pastAscii));
  const std::string_view rest{reinterpret_cast<const char*>(from + ascii), length - ascii};
  return dst + ascii + plat::RecodeMarkedInto(t.recoder, rest, pastAscii >> ascii,
                                              reinterpret_cast<char*>(dst + ascii));
}

// The losses of a value's bytes from its first past ASCII on, counted.
[[gnu::noinline]] void CountCopiedLosses(const uint8_t* stored, size_t ascii, size_t length, uint8_t lost,
                                         const LineTools& t) {
  plat::CountLosses(t.recoder, {reinterpret_cast<const char*>(stored + ascii), length - ascii}, lost);
}

// The same, in line where the value holds one byte past ASCII and the
// source is read by table: recoded where it was copied.
template <size_t steps>
[[gnu::always_inline]] inline uint8_t* RecodeCopied(const ValuePiece& p, const uint8_t* stored, const CopiedText& c,
                                                    uint8_t* dst, const LineTools& t) {
  if (t.byteTable == nullptr || (c.pastAscii & (c.pastAscii - 1)) != 0)
    return RecodeCharacters(p, stored, dst, t, c.length, c.pastAscii);
  uint8_t lost = plat::ByteTable::kLostNothing;
  const size_t n = plat::PutOneLookedUpInPlace<steps>(*t.byteTable, reinterpret_cast<char*>(dst), c.ascii, c.length,
                                                      &lost);
  if (lost != plat::ByteTable::kLostNothing) [[unlikely]]
    CountCopiedLosses(stored, c.ascii, c.length, lost, t);
  return dst + n;
}

// A short memo text at dst, recoded; returns its end.
[[gnu::noinline]] uint8_t* PutShortRecoded(std::string_view text, uint8_t* dst, const LineTools& t) {
  return dst + plat::RecodeInto(t.recoder, text, reinterpret_cast<char*>(dst));
}

// The same as it is, in line: most memo texts are a few dozen bytes.
[[gnu::always_inline]] inline uint8_t* PutShortText(const ValuePiece& p, std::string_view text, uint8_t* dst,
                                                    const LineTools& t) {
  if (p.recoded) return PutShortRecoded(text, dst, t);
  ShortCopy(dst, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return dst + text.size();
}

// The value of `p` at dst (p.valueRoom bytes); returns its end. Each step
// has one place here, so that it stays in line. Without `recodes` every
// value's way is kAsIs.
template <bool recodes>
[[gnu::always_inline]] inline uint8_t* PutValue(const ValuePiece& p, const uint8_t* record, uint8_t* dst,
                                                const LineTools& t) {
  if (recodes && p.way == Way::kRecoded) return PutRecoded(p, record, dst, t);
  std::string_view text;
  ValueRead read;
  if (!ShapedValueText(p.value, record, t.dateFormat, dst, &text, &read)) read = ReadValue(p, record, dst, t, &text);
  // Copied, unless it was written where it goes: a C value whole (the room
  // for it is there either way), the others as long as they are.
  const uint8_t* const from = reinterpret_cast<const uint8_t*>(text.data());
  const bool characters = p.value.type == Decoding::kText && p.value.nullBit < 0;
  ShortCopy(dst, from, characters ? p.value.width : from == dst ? 0 : text.size());
  // Most text is ASCII, which the recoding keeps.
  const size_t kept = !recodes || p.way == Way::kAsIs || read.ascii ? text.size() : plat::AsciiPrefix(text);
  return kept < text.size() ? RecodeRest(text, kept, dst, t) : dst + kept;
}

// ---- The shapes (Put), each in line -----------------------------------------
// A shape's put gives the value's end, or nullptr for a value out of its
// shape, which PutValue puts.

// In CSV, the value put at [start, end) quoted where it must be (`look`:
// it may need it); returns its end.
template <bool csv>
[[gnu::always_inline]] inline uint8_t* EndValue(uint8_t* start, uint8_t* end, bool look) {
  if constexpr (csv) {
    if (look && NeedsCsvQuotes(start, size_t(end - start))) [[unlikely]]
      return QuoteCsvField(start, end);
  }
  return end;
}

// A C value copied in whole steps at dst, recoded from its first byte past
// ASCII on; in CSV quoted where it must be, looked at closer only where a
// byte as low as a comma is among its own.
template <size_t steps, bool recodes, bool csv>
[[gnu::always_inline]] inline uint8_t* PutCharacters(const ValuePiece& p, const uint8_t* stored, uint8_t* dst,
                                                     const LineTools& t) {
  const CopiedText c = CopyInStepsOf<steps, csv ? kCsvQuotedAtMost : 0>(dst, stored, p.value.width);
  const size_t kept = recodes && p.way == Way::kAsciiAsIs ? c.ascii : c.length;
  uint8_t* const end = kept == c.length ? dst + c.length : RecodeCopied<steps>(p, stored, c, dst, t);
  return EndValue<csv>(dst, end, c.low || !p.quotesAsRecord);
}

// A number of plain digits (value_shapes): its characters, 16 bytes copied
// from its first; a blank field, nothing.
[[gnu::always_inline]] inline uint8_t* PutNumber(const uint8_t* stored, unsigned field, uint8_t* dst) {
  const NumberScan n = ScanNumberIn(stored, field);
  if (!n.scanned) return nullptr;
  if (!n.plain) return n.start == n.end ? dst : nullptr;
  std::memcpy(dst, stored + n.start, value_shapes::kNumberLook);
  return dst + (n.end - n.start);
}

// A date of eight digits, written in the country's way; zeros or blanks,
// nothing.
[[gnu::always_inline]] inline uint8_t* PutDate(const uint8_t* stored, const LineTools& t, uint8_t* dst) {
  using namespace value_shapes;
  constexpr uint64_t kZeroDate = 0x3030303030303030u, kBlankDate = 0x2020202020202020u;
  const uint64_t w = Word(stored);
  if (AllDigits(w) && IsCalendarDayWord(w)) {
    WriteDateWith(reinterpret_cast<const char*>(stored), t.dateFormat, t.dateSeparator, dst);
    return dst + kDateWritten;
  }
  return w == kZeroDate || w == kBlankDate ? dst : nullptr;
}

// A logical letter, upper-cased; blank or "?", nothing.
[[gnu::always_inline]] inline uint8_t* PutLogical(const uint8_t* stored, uint8_t* dst) {
  using namespace value_shapes;
  const uint8_t letter = kLogicalLetters[stored[0]];
  if (letter == kNotLogical) return nullptr;
  dst[0] = letter;
  return dst + (letter != kNoLogical);
}

// A value the long way, quoted in CSV where it must be (`look`: it may
// need it). Out of line: the shapes take most values, and the loop keeps
// its registers for them.
template <bool recodes, bool csv>
[[gnu::noinline]] uint8_t* PutOther(const ValuePiece& p, const uint8_t* record, uint8_t* at, const LineTools& t,
                                    bool look) {
  return EndValue<csv>(at, PutValue<recodes>(p, record, at, t), look);
}

// Where a record's bytes go: room in the text file's buffer or, where the
// buffer is short of it, a block of the run's own that holds the longest
// record, written out at the record's end.
struct Room {
  uint8_t* start = nullptr;
  bool direct = false;
};

// What the loop over the records reads of the recipe, taken into locals
// once per run: the bytes it stores could otherwise point at them, and
// they would be read again after each one.
struct RecordLoop {
  const char* text = nullptr;
  const ValuePiece* pieces = nullptr;
  const ValuePiece* piecesEnd = nullptr;
  uint32_t leadLength = 0;
  LineTools tools;
};

// What a run writes with: the recipe, the recoder and the buffers, each
// made once.
class OptionRecords {
 public:
  OptionRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options);
  int Write();

 private:
  // The records from the current one to the end, each record's values put
  // in line inside the loop. Without `recodes` no value is recoded, without
  // `longs` none is kLong. `csv`: CSV rows.
  template <bool recodes, bool longs, bool csv>
  int WriteRecords();
  template <bool recodes, bool longs, bool csv>
  [[gnu::always_inline]] inline int WriteRecord(const uint8_t* record, const RecordLoop& loop);
  // A long text, through the text file's writes.
  int WriteText(const ValuePiece& p, std::string_view text);
  // The same as a CSV field: recoded whole, then quoted where it must be.
  int WriteCsvText(const ValuePiece& p, std::string_view text);
  // Room for the rest of the record.
  Room Reserve();
  // Hands over the bytes put in `room` up to `end`.
  int HandOver(const Room& room, const uint8_t* end);

  WorkArea& table_;
  plat::TextFile* out_;
  const MergeOptions& options_;
  TableRecoding* recoding_ = nullptr;
  MergeTally unkept_;
  MergeTally* tally_;
  Recipe recipe_;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> block_;
  std::string spill_;    // a long text recoded
  std::string csvText_;  // a long text in CSV, recoded and quoted
  LineTools tools_;
};

OptionRecords::OptionRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                             const MergeOptions& options)
    : table_(table),
      out_(out),
      options_(options),
      tally_(options.tally ? options.tally : &unkept_) {
  if (options.recoding && options.recoding->active) recoding_ = options.recoding;
  plat::Recoder* recoder = recoding_ ? &recoding_->recoder : nullptr;
  recipe_ = Plan(table, fields, options, recoder);
  // Room for a C value copied in steps, and the 15 bytes its recoding may
  // read past it.
  scratch_.resize(std::max(recipe_.valueMax, kStepsTrimMax + kStep));
  block_.resize(recipe_.recordMax);
  const plat::ByteTable* byteTable =
      recoder && recoder->source == plat::Recoder::Source::kByteTable ? &recoder->bytes : nullptr;
  tools_ = {recoder, byteTable, scratch_.data(), &table_, tally_, DateFormat, DateSeparator(DateFormat)};
  tally_->memoFile = table.memo.Name();
}

inline Room OptionRecords::Reserve() {
  uint8_t* const direct = plat::TextReserve(out_, recipe_.recordMax);
  return {direct ? direct : block_.data(), direct != nullptr};
}

int OptionRecords::HandOver(const Room& room, const uint8_t* end) {
  const size_t len = size_t(end - room.start);
  if (room.direct) {
    plat::TextCommit(out_, len);
    return 0;
  }
  return plat::TextWrite(out_, {reinterpret_cast<const char*>(room.start), len});
}

int OptionRecords::WriteText(const ValuePiece& p, std::string_view text) {
  // A source read by table is recoded byte by byte: a long text goes in
  // pieces, so that it takes no more room than one of them.
  const size_t piece = recoding_ && recoding_->recoder.source == plat::Recoder::Source::kByteTable
                           ? kRecodedPiece
                           : text.size();
  while (!text.empty()) {
    const std::string_view part = text.substr(0, piece);
    text.remove_prefix(part.size());
    if (int rc = plat::TextWrite(out_, p.recoded ? RecodedValue(recoding_, part, &spill_) : part)) return rc;
  }
  return 0;
}

int OptionRecords::WriteCsvText(const ValuePiece& p, std::string_view text) {
  // Whether it needs quotes is told by the whole text, so it is recoded
  // whole (a memo's text is at most a MiB).
  if (p.recoded) {
    spill_.clear();
    plat::Recode(&recoding_->recoder, text, &spill_);
    text = spill_;
  }
  csvText_.clear();
  AppendCsvField(text, &csvText_);
  return plat::TextWrite(out_, csvText_);
}

template <bool recodes, bool longs, bool csv>
int OptionRecords::WriteRecord(const uint8_t* record, const RecordLoop& loop) {
  const char* const text = loop.text;
  const LineTools& tools = loop.tools;
  // CSV: whether the fields put the long way hold a comma, a quote or a
  // line break.
  const bool quotable = csv && !recipe_.quoteSpans.empty() && SpansNeedQuotes(record, recipe_.quoteSpans);
  Room room = Reserve();
  uint8_t* at = room.start;
  CopyTextSteps(at, text, loop.leadLength);
  at += loop.leadLength;
  for (const ValuePiece* piece = loop.pieces; piece != loop.piecesEnd; ++piece) {
    const ValuePiece& p = *piece;
    const uint8_t* const stored = record + p.value.offset;
    uint8_t* put = nullptr;
    switch (p.put) {
      case Put::kSteps1: put = PutCharacters<1, recodes, csv>(p, stored, at, tools); break;
      case Put::kSteps2: put = PutCharacters<2, recodes, csv>(p, stored, at, tools); break;
      case Put::kSteps3: put = PutCharacters<3, recodes, csv>(p, stored, at, tools); break;
      case Put::kSteps4: put = PutCharacters<4, recodes, csv>(p, stored, at, tools); break;
      case Put::kNumber: put = PutNumber(stored, p.numberField, at); break;
      case Put::kDate: put = PutDate(stored, tools, at); break;
      case Put::kLogical: put = PutLogical(stored, at); break;
      case Put::kOther: break;
    }
    if (put) {
      at = put;
    } else if (!longs || p.way != Way::kLong) {
      // A value out of its shape is looked at for quotes whatever the record holds.
      const bool look = p.put != Put::kOther || quotable || !p.quotesAsRecord;
      at = PutOther<recodes, csv>(p, record, at, tools, look);
    } else {
      std::string_view long_text;
      ReadValue(p, record, tools.scratch, tools, &long_text);
      if (long_text.size() <= p.inLine) {
        uint8_t* const start = at;
        at = EndValue<csv>(start, PutShortText(p, long_text, at, tools), true);
      } else {
        if (int rc = HandOver(room, at)) return rc;
        if (int rc = csv ? WriteCsvText(p, long_text) : WriteText(p, long_text)) return rc;
        room = Reserve();
        at = room.start;
      }
    }
    // The constant text after it, as CopyTextSteps copies it, its first
    // step from the piece.
    std::memcpy(at, p.textStep, kStep);
    for (size_t k = kStep; k < p.textLength; k += kStep) std::memcpy(at + k, text + p.textAt + k, kStep);
    at += p.textLength;
  }
  return HandOver(room, at);
}

template <bool recodes, bool longs, bool csv>
int OptionRecords::WriteRecords() {
  const RecordLoop loop{recipe_.text.data(), recipe_.values.data(), recipe_.values.data() + recipe_.values.size(),
                        recipe_.leadLength, tools_};
  const bool skipDeleted = options_.skipDeleted;
  while (!dEOF(table_)) {
    // A record left out is still read, so the gauge follows every record.
    if (skipDeleted && RecordDeleted(table_)) {
      ++tally_->deletedLeftOut;
    } else if (int rc = WriteRecord<recodes, longs, csv>(StoredRecord(table_), loop)) {
      return rc;
    }
    // The record read polls for Ctrl+Break and signals, so a long table
    // still answers them.
    SkipOn(table_);
  }
  return 0;
}

int OptionRecords::Write() {
  using Writer = int (OptionRecords::*)();
  // By [csv][recodes][longs].
  constexpr Writer kWriters[2][2][2] = {
      {{&OptionRecords::WriteRecords<false, false, false>, &OptionRecords::WriteRecords<false, true, false>},
       {&OptionRecords::WriteRecords<true, false, false>, &OptionRecords::WriteRecords<true, true, false>}},
      {{&OptionRecords::WriteRecords<false, false, true>, &OptionRecords::WriteRecords<false, true, true>},
       {&OptionRecords::WriteRecords<true, false, true>, &OptionRecords::WriteRecords<true, true, true>}},
  };
  return (this->*kWriters[recipe_.csv][recipe_.recodes][recipe_.longs])();
}

}  // namespace

int WriteRecordsWithOptions(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                            const MergeOptions& options) {
  return OptionRecords(table, out, fields, options).Write();
}
