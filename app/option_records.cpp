// The records of a conversion with options. A field's line is its value
// (written as the options ask, recoded when --codepage is given), "\" on
// every line but the record's last, and CR LF; a blank line ends the record.
#include "app/option_records.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/value_text.h"
#include "base/short_copy.h"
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

// A chosen field as the options write it, worked out once per run.
struct OptionField {
  uint8_t field = 0;
  ValuePlan value;
  bool recoded = false;  // its text takes the output code page
  // The most bytes its line takes in the output; 0 when the recoding
  // cannot say (a source read through iconv): the line then goes through
  // the text file's own writes.
  size_t lineRoom = 0;
};

OptionField PlanOptionField(WorkArea& table, uint8_t field, bool values, const plat::Recoder* recoder) {
  FieldType(table, field);  // the field number checked as the plain plan checks it
  OptionField f;
  f.field = field;
  f.value = PlanValue(table.header.fields[size_t{field} - 1], values);
  const size_t room = ValueRoom(f.value);
  f.recoded = recoder && f.value.word.empty() && f.value.type != Decoding::kNone;
  if (!f.recoded) {
    f.lineRoom = room + kLineEnd;
  } else if (const size_t recoded = plat::RecodeRoom(*recoder, room)) {
    f.lineRoom = recoded + kLineEnd;
  }
  return f;
}

// The first value written as stored is named in the run's note.
[[gnu::noinline]] void NoteUnread(const WorkArea& table, MergeTally* tally, uint8_t field) {
  if (tally->unread++ == 0) {
    tally->firstUnreadRecord = RecNo(table);
    tally->firstUnreadField = Field(table, field).str();
  }
}

// What a run writes with: the plan, the recoder and the buffers, each
// made once.
class OptionRecords {
 public:
  OptionRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options);
  int Write();

 private:
  int WriteRecord(const uint8_t* record);
  // The line of field `f` at dst (f.lineRoom bytes); returns its end.
  uint8_t* PutLine(const OptionField& f, const uint8_t* record, bool last, uint8_t* dst);
  // The line of a field without a bound, through the text file's writes.
  int WriteLine(const OptionField& f, const uint8_t* record, bool last);
  // Room for what is left of the record: in the text file's buffer, or the
  // local block.
  void Reserve();
  // Hands over the bytes put since Reserve.
  int HandOver();
  void Note(ValueFrom from, uint8_t field) {
    if (from == ValueFrom::kUnread) NoteUnread(table_, tally_, field);
  }

  WorkArea& table_;
  plat::TextFile* out_;
  const MergeOptions& options_;
  TableRecoding* recoding_ = nullptr;
  MergeTally unkept_;
  MergeTally* tally_;
  uint8_t dateFormat_ = 0;
  std::vector<OptionField> plan_;
  size_t recordRoom_ = kRecordEnd;
  std::vector<uint8_t> scratch_;  // a value's text before its recoding
  std::vector<uint8_t> block_;
  std::string spill_;              // a value recoded through iconv
  uint8_t* direct_ = nullptr;      // the room in the text file's buffer, when it had it
  uint8_t* start_ = nullptr;       // where the bytes go: direct_ or the block
  size_t len_ = 0;                 // the bytes put there
};

OptionRecords::OptionRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                             const MergeOptions& options)
    : table_(table), out_(out), options_(options), tally_(options.tally ? options.tally : &unkept_) {
  if (options.recoding && options.recoding->active) recoding_ = options.recoding;
  const plat::Recoder* recoder = recoding_ ? &recoding_->recoder : nullptr;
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
}

void OptionRecords::Reserve() {
  direct_ = plat::TextReserve(out_, recordRoom_);
  start_ = direct_ ? direct_ : block_.data();
  len_ = 0;
}

int OptionRecords::HandOver() {
  if (direct_) {
    plat::TextCommit(out_, len_);
    return 0;
  }
  return plat::TextWrite(out_, {reinterpret_cast<const char*>(start_), len_});
}

uint8_t* OptionRecords::PutLine(const OptionField& f, const uint8_t* record, bool last, uint8_t* dst) {
  std::string_view text;
  if (f.recoded) {
    const ValueFrom from = ValueText(f.value, record, dateFormat_, scratch_.data(), &text);
    Note(from, f.field);
    dst += plat::RecodeInto(&recoding_->recoder, text, reinterpret_cast<char*>(dst));
  } else {
    // The value is written where its line goes; one the record holds as it
    // is written is copied from there.
    const ValueFrom from = ValueText(f.value, record, dateFormat_, dst, &text);
    Note(from, f.field);
    if (text.data() != reinterpret_cast<const char*>(dst))
      ShortCopy(dst, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    dst += text.size();
  }
  if (!last) *dst++ = '\\';
  *dst++ = '\r';
  *dst++ = '\n';
  return dst;
}

int OptionRecords::WriteLine(const OptionField& f, const uint8_t* record, bool last) {
  std::string_view text;
  const ValueFrom from = ValueText(f.value, record, dateFormat_, scratch_.data(), &text);
  Note(from, f.field);
  if (f.recoded) text = RecodedValue(recoding_, text, &spill_);
  if (int rc = plat::TextWrite(out_, text)) return rc;
  return plat::TextWriteLn(out_, last ? "" : "\\");
}

int OptionRecords::WriteRecord(const uint8_t* record) {
  // The plan in locals: the bytes stored below could otherwise point at
  // the vector, and its pointers would be read again after each one.
  const OptionField* const planned = plan_.data();
  const size_t count = plan_.size();
  Reserve();
  for (size_t i = 0; i < count; ++i) {
    const OptionField& f = planned[i];
    const bool last = i + 1 == count;
    if (f.lineRoom == 0) {
      if (int rc = HandOver()) return rc;
      if (int rc = WriteLine(f, record, last)) return rc;
      Reserve();
      continue;
    }
    if (!direct_ && len_ + f.lineRoom + kRecordEnd > block_.size()) {
      if (int rc = HandOver()) return rc;
      len_ = 0;
    }
    len_ = size_t(PutLine(f, record, last, start_ + len_) - start_);
  }
  start_[len_++] = '\r';
  start_[len_++] = '\n';
  return HandOver();
}

int OptionRecords::Write() {
  dateFormat_ = DateFormat;
  while (!dEOF(table_)) {
    // A record left out is still read, so the gauge follows every record.
    if (options_.skipDeleted && RecordDeleted(table_)) {
      ++tally_->deletedLeftOut;
    } else if (int rc = WriteRecord(StoredRecord(table_))) {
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
