// The CSV writer: the header row here, the rows by the writer of the
// conversions with options (app/option_records), which puts values
// straight into the output's buffer.
#include "app/csv_records.h"

#include <string>

#include "app/chosen_fields.h"
#include "app/option_records.h"
#include "base/csv_field.h"
#include "table/fields.h"
#include "table/navigation.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The names of `fields` as the table holds them, recoded as the values are.
int WriteHeader(const WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                const MergeOptions& options, bool byteOrderMark) {
  TableRecoding* recoding = options.recoding && options.recoding->active ? options.recoding : nullptr;
  std::string row, name;
  if (byteOrderMark) row += kByteOrderMark;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += kCsvSeparator;
    const Text field = Field(table, FieldNo(fields[i]));
    name.clear();
    if (recoding)
      plat::Recode(&recoding->recoder, field.view(), &name);
    else
      name = field.str();
    AppendCsvField(name, &row);
  }
  return plat::TextWriteLn(out, row);
}

}  // namespace

int WriteCsvData(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options,
                 bool byteOrderMark) {
  if (int rc = WriteHeader(table, out, fields, options, byteOrderMark)) return rc;
  if (dEOF(table)) return 0;
  MergeOptions rows = options;
  rows.csv = true;
  rows.values = true;
  return WriteRecordsWithOptions(table, out, fields, rows);
}
