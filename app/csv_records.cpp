// The CSV writer: rows of values as --values writes them, quoted only where
// a reader needs it.
#include "app/csv_records.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/value_text.h"
#include "runtime/country.h"
#include "table/fields.h"
#include "table/navigation.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRowEnd = "\r\n";
constexpr char kSeparator = ',';
constexpr char kQuote = '"';

// The field number the table part is handed: the low byte of the stored one.
uint8_t FieldNo(int32_t stored) { return static_cast<uint8_t>(stored & 0xFF); }

bool NeedsQuotes(std::string_view value) {
  for (char c : value)
    if (c == kSeparator || c == kQuote || c == '\r' || c == '\n') return true;
  return false;
}

// A chosen field as CSV writes it, worked out once per run.
struct CsvField {
  uint8_t field = 0;
  ValuePlan value;
};

// What a run writes with: the plan, the recoding and the buffers, each
// made once.
class CsvRecords {
 public:
  CsvRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options);
  int WriteHeader(bool byteOrderMark);
  int WriteRows();

 private:
  // `text` of the table, recoded when the run recodes, as a CSV field.
  void Append(std::string_view text);

  WorkArea& table_;
  plat::TextFile* out_;
  const MergeOptions& options_;
  TableRecoding* recoding_ = nullptr;
  MergeTally unkept_;
  MergeTally* tally_;
  std::vector<CsvField> plan_;
  std::vector<uint8_t> room_;  // a value's text, as ValueText writes it
  std::string recoded_, row_;
};

CsvRecords::CsvRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                       const MergeOptions& options)
    : table_(table), out_(out), options_(options), tally_(options.tally ? options.tally : &unkept_) {
  if (options.recoding && options.recoding->active) recoding_ = options.recoding;
  plan_.reserve(fields.size());
  size_t room = 1;
  for (int32_t stored : fields) {
    const uint8_t field = FieldNo(stored);
    FieldType(table, field);  // the field number checked as the other writers check it
    plan_.push_back({field, CsvValuePlan(table, size_t{field} - 1)});
    room = std::max(room, ValueRoom(plan_.back().value));
  }
  room_.resize(room);
  tally_->memoFile = table.memo.Name();
}

void CsvRecords::Append(std::string_view text) {
  if (recoding_) {
    recoded_.clear();
    plat::Recode(&recoding_->recoder, text, &recoded_);
    text = recoded_;
  }
  AppendCsvValue(text, &row_);
}

int CsvRecords::WriteHeader(bool byteOrderMark) {
  row_.clear();
  if (byteOrderMark) row_ += kByteOrderMark;
  for (size_t i = 0; i < plan_.size(); ++i) {
    if (i > 0) row_ += kSeparator;
    Append(Field(table_, plan_[i].field).view());
  }
  row_ += kRowEnd;
  return plat::TextWrite(out_, row_);
}

int CsvRecords::WriteRows() {
  const uint8_t dateFormat = DateFormat;
  while (!dEOF(table_)) {
    // A record left out is still read, so the progress follows every record.
    if (options_.skipDeleted && RecordDeleted(table_)) {
      ++tally_->deletedLeftOut;
      SKIP(table_, 1);
      continue;
    }
    row_.clear();
    const uint8_t* const record = StoredRecord(table_);
    for (size_t i = 0; i < plan_.size(); ++i) {
      const CsvField& f = plan_[i];
      if (i > 0) row_ += kSeparator;
      std::string_view value;
      const ValueRead read = ValueText(f.value, record, dateFormat, room_.data(), &value);
      if (read.from == ValueFrom::kUnread || read.from == ValueFrom::kLost || read.memoCut)
        NoteRead(table_, tally_, f.field, read);
      if (read.from == ValueFrom::kWord)
        AppendCsvValue(value, &row_);
      else
        Append(value);
    }
    row_ += kRowEnd;
    if (int rc = plat::TextWrite(out_, row_)) return rc;
    // SKIP's record read polls for Ctrl+Break and signals, so a long table
    // still answers them.
    SKIP(table_, 1);
  }
  return 0;
}

}  // namespace

ValuePlan CsvValuePlan(WorkArea& table, size_t field) {
  ValuePlan plan = PlanValue(table, field, true);
  plan.memoLines = MemoLines::kKept;
  return plan;
}

void AppendCsvValue(std::string_view value, std::string* out) {
  if (!NeedsQuotes(value)) {
    out->append(value);
    return;
  }
  out->push_back(kQuote);
  for (char c : value) {
    if (c == kQuote) out->push_back(kQuote);
    out->push_back(c);
  }
  out->push_back(kQuote);
}

int WriteCsvData(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options,
                 bool byteOrderMark) {
  CsvRecords csv(table, out, fields, options);
  if (int rc = csv.WriteHeader(byteOrderMark)) return rc;
  return csv.WriteRows();
}
