// The records of a conversion with options. A field's line is its value
// (written as the options ask, recoded when --codepage is given), "\" on
// every line but the record's last, and CR LF; a blank line ends the record.
#include "app/option_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/value_text.h"
#include "base/blank_scan.h"
#include "base/short_copy.h"
#include "platform/recode_tables.h"
#include "runtime/country.h"
#include "table/fields.h"
#include "table/navigation.h"

namespace {

// The field number the table part is handed: the low byte of the stored one.
uint8_t FieldNo(int32_t stored) { return static_cast<uint8_t>(stored & 0xFF); }

constexpr size_t kLineEnd = 3;    // "\" and CR LF
constexpr size_t kRecordEnd = 2;  // the blank line's CR LF
// Where the text file's buffer is short of room, a record's lines are put
// together in a local block, written whenever the next line might not fit
// and at the record's end.
constexpr size_t kBlockBytes = 8 * 1024;
// A long text recoded byte by byte goes out in pieces of this many bytes.
constexpr size_t kRecodedPiece = 64 * 1024;
// A memo's text up to this long is put in its line like any value; a
// longer one goes through the text file's writes.
constexpr size_t kShortMemo = 512;

// How a field's value reaches its line.
enum class Way : uint8_t {
  kAsIs,       // copied into the line, or written there
  kAsciiAsIs,  // the same, then recoded from its first byte past ASCII on (a recoding that keeps ASCII)
  kRecoded,    // recoded whole (a recoding that does not keep ASCII)
  // A memo's text (up to a MiB): put in its line when short, otherwise
  // through the text file's own writes, as a text whose recoding cannot say
  // how long its result may be (a source read through iconv).
  kLong,
};

// A chosen field as the options write it, worked out once per run.
struct OptionField {
  uint8_t field = 0;
  ValuePlan value;
  Way way = Way::kAsIs;
  bool recoded = false;  // its text takes the output code page
  // A C field's characters are copied as the plain conversion copies them:
  // the whole field, the same length for every record, cut at its trailing
  // blanks (the room for the line is there either way); in whole steps
  // (CopyInSteps) where the record holds the bytes past it that they read.
  bool wholeField = false;
  bool inSteps = false;
  size_t lineRoom = 0;  // the most bytes its line takes in the output
  size_t inLine = 0;    // kLong: the longest text put in its line (with inLined)
  bool inLined = false;
};

Way WayOf(const ValuePlan& value, const plat::Recoder* recoder, bool recoded) {
  if (HoldsLongText(value) || (recoded && plat::RecodeRoom(*recoder, 1) == 0)) return Way::kLong;
  if (!recoded) return Way::kAsIs;
  return plat::KeepsAscii(*recoder) ? Way::kAsciiAsIs : Way::kRecoded;
}

OptionField PlanOptionField(WorkArea& table, uint8_t field, bool values, const plat::Recoder* recoder) {
  FieldType(table, field);  // the field number checked as the plain plan checks it
  OptionField f;
  f.field = field;
  f.value = PlanValue(table, size_t{field} - 1, values);
  f.recoded = recoder && f.value.word.empty() && f.value.type != Decoding::kNone;
  f.way = WayOf(f.value, recoder, f.recoded);
  f.wholeField = f.value.word.empty() && f.value.type == Decoding::kText && f.value.nullBit < 0;
  f.inSteps = f.wholeField && f.way != Way::kRecoded && f.value.width > 0 && f.value.width <= kStepsTrimMax &&
              f.value.untilEnd >= CopyStepsBytes(f.value.width);
  size_t room = f.inSteps ? CopyStepsBytes(f.value.width) : ValueRoom(f.value);
  if (f.way == Way::kLong) {
    // Only a memo's text is put in its line, and only when its recoding
    // (if any) can say how long the result may be.
    f.inLined = HoldsLongText(f.value) && (!f.recoded || plat::RecodeRoom(*recoder, 1) > 0);
    if (!f.inLined) return f;
    f.inLine = room = kShortMemo;
  }
  f.lineRoom = (f.recoded ? plat::RecodeRoom(*recoder, room) : room) + kLineEnd;
  return f;
}

// The first value of each kind of trouble is named in the run's note.
void NoteValue(const WorkArea& table, TalliedValues* values, uint8_t field) {
  if (values->count++ == 0) {
    values->firstRecord = RecNo(table);
    values->firstField = Field(table, field).str();
  }
}

[[gnu::noinline]] void NoteRead(const WorkArea& table, MergeTally* tally, uint8_t field, ValueRead read) {
  if (read.from == ValueFrom::kUnread) NoteValue(table, &tally->unread, field);
  if (read.from == ValueFrom::kLost)
    NoteValue(table, read.memoFault == MemoFault::kNone ? &tally->lost : &tally->memoLost[size_t(read.memoFault)],
              field);
  if (read.memoCut) NoteValue(table, &tally->memoCut, field);
}

// What every line is put with, the same for every record; a record's loop
// takes a copy of its own.
struct LineTools {
  plat::Recoder* recoder = nullptr;
  uint8_t* scratch = nullptr;  // a value's text before its recoding (room for the longest)
  const WorkArea* table = nullptr;
  MergeTally* tally = nullptr;
  uint8_t dateFormat = 0;
};

// The value's text, noting one that is not written as read. This and the
// two below are put in line in the record's loop: called, they cost more
// than the work of most values.
[[gnu::always_inline]] inline ValueRead ReadValue(const OptionField& f, const uint8_t* record, uint8_t* room,
                                                  const LineTools& t, std::string_view* text) {
  const ValueRead read = ValueText(f.value, record, t.dateFormat, room, text);
  if (read.from == ValueFrom::kUnread || read.from == ValueFrom::kLost || read.memoCut)
    NoteRead(*t.table, t.tally, f.field, read);
  return read;
}

// The text recoded whole at dst (a recoding that does not keep ASCII);
// returns its end. Out of line, as the two below: the loop that puts the
// lines keeps to what every value does.
[[gnu::noinline]] uint8_t* PutRecoded(const OptionField& f, const uint8_t* record, uint8_t* dst, const LineTools& t) {
  std::string_view text;
  ReadValue(f, record, t.scratch, t, &text);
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

// The line of field `f` at dst (f.lineRoom bytes); returns its end. Each
// step has one place here, so that it stays in line. Without `recodes`
// every field's way is kAsIs.
template <bool recodes>
[[gnu::always_inline]] inline uint8_t* PutLine(const OptionField& f, const uint8_t* record, bool last, uint8_t* dst,
                                               const LineTools& t) {
  if (recodes && f.way == Way::kRecoded) {
    dst = PutRecoded(f, record, dst, t);
  } else if (f.inSteps) {
    const CopiedText c = CopyInSteps(dst, record + f.value.offset, f.value.width);
    const size_t kept = recodes && f.way == Way::kAsciiAsIs ? c.ascii : c.length;
    if (kept < c.length) {
      const std::string_view text{reinterpret_cast<const char*>(record + f.value.offset), c.length};
      dst = RecodeRest(text, kept, dst, t);
    } else {
      dst += c.length;
    }
  } else {
    std::string_view text;
    const ValueRead read = ReadValue(f, record, dst, t, &text);
    // Copied, unless it was written where it goes.
    const uint8_t* const from = reinterpret_cast<const uint8_t*>(text.data());
    ShortCopy(dst, from, f.wholeField ? f.value.width : from == dst ? 0 : text.size());
    // Most text is ASCII, which the recoding keeps.
    const size_t kept = !recodes || f.way == Way::kAsIs || read.ascii ? text.size() : plat::AsciiPrefix(text);
    dst = kept < text.size() ? RecodeRest(text, kept, dst, t) : dst + kept;
  }
  if (!last) *dst++ = '\\';
  *dst++ = '\r';
  *dst++ = '\n';
  return dst;
}

// The line of a short memo text at dst; returns its end.
[[gnu::noinline]] uint8_t* PutShortText(const OptionField& f, std::string_view text, bool last, uint8_t* dst,
                                        const LineTools& t) {
  if (f.recoded) {
    dst += plat::RecodeInto(t.recoder, text, reinterpret_cast<char*>(dst));
  } else if (!text.empty()) {
    std::memcpy(dst, text.data(), text.size());
    dst += text.size();
  }
  if (!last) *dst++ = '\\';
  *dst++ = '\r';
  *dst++ = '\n';
  return dst;
}

// Where a record's bytes go: room in the text file's buffer, or the local
// block.
struct Room {
  uint8_t* start = nullptr;
  bool direct = false;
};

// What a run writes with: the plan, the recoder and the buffers, each
// made once.
class OptionRecords {
 public:
  OptionRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options);
  int Write();

 private:
  // Out of line: the values of a record put in line inside it. Without
  // `recodes` no field is recoded, without `longs` none is kLong.
  template <bool recodes, bool longs>
  [[gnu::noinline]] int WriteRecord(const uint8_t* record);
  // The line of a long text, through the text file's writes.
  int WriteText(const OptionField& f, std::string_view text, bool last);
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
  std::vector<OptionField> plan_;
  size_t recordRoom_ = kRecordEnd;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> block_;
  std::string spill_;  // a value recoded through iconv
  LineTools tools_;
};

OptionRecords::OptionRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                             const MergeOptions& options)
    : table_(table), out_(out), options_(options), tally_(options.tally ? options.tally : &unkept_) {
  if (options.recoding && options.recoding->active) recoding_ = options.recoding;
  plat::Recoder* recoder = recoding_ ? &recoding_->recoder : nullptr;
  size_t longestValue = 1, longestLine = 0;
  plan_.reserve(fields.size());
  for (int32_t stored : fields) {
    const OptionField& f = plan_.emplace_back(PlanOptionField(table, FieldNo(stored), options.values, recoder));
    recordRoom_ += f.lineRoom;
    longestValue = std::max(longestValue, ValueRoom(f.value));
    longestLine = std::max(longestLine, f.lineRoom);
  }
  scratch_.resize(longestValue);
  block_.resize(std::max(kBlockBytes, longestLine + kRecordEnd));
  tools_ = {recoder, scratch_.data(), &table_, tally_, DateFormat};
  tally_->memoFile = table.memo.Name();
}

Room OptionRecords::Reserve() {
  uint8_t* const direct = plat::TextReserve(out_, recordRoom_);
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

int OptionRecords::WriteText(const OptionField& f, std::string_view text, bool last) {
  // A source read by table is recoded byte by byte: a long text goes in
  // pieces, so that it takes no more room than one of them.
  const size_t piece = recoding_ && recoding_->recoder.source == plat::Recoder::Source::kByteTable
                           ? kRecodedPiece
                           : text.size();
  while (!text.empty()) {
    const std::string_view part = text.substr(0, piece);
    text.remove_prefix(part.size());
    if (int rc = plat::TextWrite(out_, f.recoded ? RecodedValue(recoding_, part, &spill_) : part)) return rc;
  }
  return plat::TextWriteLn(out_, last ? "" : "\\");
}

template <bool recodes, bool longs>
int OptionRecords::WriteRecord(const uint8_t* record) {
  // The plan and the tools in locals: the bytes stored below could
  // otherwise point at them, and they would be read again after each one.
  const OptionField* const planned = plan_.data();
  const size_t count = plan_.size();
  const size_t blockBytes = block_.size();
  const LineTools tools = tools_;
  Room room = Reserve();
  uint8_t* at = room.start;
  for (size_t i = 0; i < count; ++i) {
    const OptionField& f = planned[i];
    const bool last = i + 1 == count;
    if (!room.direct && size_t(at - room.start) + f.lineRoom + kRecordEnd > blockBytes) {
      if (int rc = HandOver(room, at)) return rc;
      at = room.start;
    }
    if (!longs || f.way != Way::kLong) {
      at = PutLine<recodes>(f, record, last, at, tools);
      continue;
    }
    std::string_view text;
    ReadValue(f, record, tools.scratch, tools, &text);
    if (f.inLined && text.size() <= f.inLine) {
      at = PutShortText(f, text, last, at, tools);
      continue;
    }
    if (int rc = HandOver(room, at)) return rc;
    if (int rc = WriteText(f, text, last)) return rc;
    room = Reserve();
    at = room.start;
  }
  *at++ = '\r';
  *at++ = '\n';
  return HandOver(room, at);
}

int OptionRecords::Write() {
  const bool recodes = recoding_ != nullptr;
  const bool longs = std::any_of(plan_.begin(), plan_.end(), [](const OptionField& f) { return f.way == Way::kLong; });
  const auto writeRecord = recodes ? (longs ? &OptionRecords::WriteRecord<true, true>
                                            : &OptionRecords::WriteRecord<true, false>)
                                   : (longs ? &OptionRecords::WriteRecord<false, true>
                                            : &OptionRecords::WriteRecord<false, false>);
  while (!dEOF(table_)) {
    // A record left out is still read, so the gauge follows every record.
    if (options_.skipDeleted && RecordDeleted(table_)) {
      ++tally_->deletedLeftOut;
    } else if (int rc = (this->*writeRecord)(StoredRecord(table_))) {
      return rc;
    }
    // SKIP's record read polls for Ctrl+Break and signals, so a long table
    // still answers them.
    SKIP(table_, 1);
  }
  return 0;
}

}  // namespace

int WriteRecordsWithOptions(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                            const MergeOptions& options) {
  return OptionRecords(table, out, fields, options).Write();
}
