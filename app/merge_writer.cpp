// The field descriptions, the field chooser and the writer of DEFAULT.REC
// with its progress window.
#include "app/merge_writer.h"

#include "app/chosen_fields.h"
#include "app/layout.h"
#include "app/option_records.h"
#include "app/palette.h"
#include "app/plain_records.h"
#include "dialogs/gauge.h"
#include "dialogs/tag_list.h"
#include "base/text_helpers.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "screen/colors.h"
#include "screen/draw_box.h"
#include "screen/video.h"
#include "screen/activity.h"
#include "screen/window_stack.h"
#include "table/dbf_header.h"
#include "table/field_types.h"
#include "table/fields.h"
#include "table/navigation.h"
#include "table/workarea.h"

namespace {

constexpr int kDescriptionWidth = 50;

int WriteText(plat::TextFile* out, const Text& t) { return plat::TextWrite(out, t.view()); }

}  // namespace

Text FieldTypeWord(const WorkArea& table, uint8_t field) {
  const FieldTypeInfo* t = FieldTypeRow(table, field);
  return t ? Text(t->listWord) : Text("         ");
}

std::vector<Text> BuildFieldDescriptions(const WorkArea& table) {
  int n = FieldCount(table);
  // Sized by the table, so a table of more than 50 fields offers every field.
  std::vector<Text> descriptions;
  descriptions.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 1; i <= n; ++i) {
    uint8_t f = static_cast<uint8_t>(i);
    Text name = Field(table, f);
    Text line = name + Space(11 - name.size()) + FieldTypeWord(table, f) + " " + NumToStr(FieldLen(table, f), 3) +
                " " + NumToStr(FieldDec(table, f), 3);
    descriptions.push_back(line.Cut(kDescriptionWidth));
  }
  return descriptions;
}

Text FieldDescriptionText(std::span<const Text> descriptions, int32_t item) {
  if (item < 1 || static_cast<size_t>(item) > descriptions.size()) return Text();
  return descriptions[static_cast<size_t>(item) - 1];
}

std::vector<int32_t> ChooseFields(std::span<const Text> descriptions, TagList& fieldList) {
  const int fieldCount = static_cast<int>(descriptions.size());
  int left = plat::WhereX() + kFieldListIndent;
  int top = plat::WhereY() + kFieldListDrop;
  int right = left + kFieldListWidth;
  int bottom = FieldListBottom(top, fieldCount);
  fieldList.SetTagWindow(static_cast<uint8_t>(left), static_cast<uint8_t>(top), static_cast<uint8_t>(right),
                         static_cast<uint8_t>(bottom > 255 ? 255 : bottom), kFieldListFrame,
                         " Fields to choose from ");
  const auto itemText = [descriptions](int32_t& item) { return FieldDescriptionText(descriptions, item); };
  if (fieldList.TagItems(itemText, 1, fieldCount, 1) <= 0) return {};
  return fieldList.TaggedItems();
}

int WriteMergeTemplate(const WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields) {
  if (int rc = plat::TextWriteLn(out, "@TEMPLATE{")) return rc;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (int rc = WriteText(out, "<" + Field(table, FieldNo(fields[i])) + ">")) return rc;
    if (i + 1 < fields.size()) {
      if (int rc = plat::TextWriteLn(out, "\\")) return rc;
    }
  }
  if (int rc = plat::TextWriteLn(out, "}")) return rc;
  if (int rc = plat::TextWriteLn(out)) return rc;
  if (int rc = plat::TextWriteLn(out, "@DATA")) return rc;
  return plat::TextWriteLn(out);
}

int WriteMergeRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                      const MergeOptions& options) {
  if (dEOF(table)) return 0;
  if (HasOptions(options)) return WriteRecordsWithOptions(table, out, fields, options);
  return WritePlainRecords(table, out, fields);
}

int WriteMergeData(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                   const MergeOptions& options) {
  if (int rc = WriteMergeTemplate(table, out, fields)) return rc;
  return WriteMergeRecords(table, out, fields, options);
}

JobProgressWindow::JobProgressWindow(WorkAreas& areas) {
  PushWindow(kWholeScreen.left, kWholeScreen.top, kWholeScreen.right, kWholeScreen.bottom);
  if (IsColorDisplay()) {
    PushColors();
    SetColors(kProgressWindow);
  }
  SetActivityPos(kProgressActivity.column, kProgressActivity.row);
  ActivityOn();
  DrawBox(kProgressBox.left, kProgressBox.top, kProgressBox.right, kProgressBox.bottom, kDialogFrame,
          " JOB PROGRESS ");
  if (IsColorDisplay()) SetGaugeColors(gauge_, kProgressGauge);
  gauge_.SetGauge(kProgressBar.left, kProgressBar.top, kProgressBar.right, kProgressBar.bottom, kGaugeFrame, "");
  gauge_.StartGauge(areas);
  // On the terminal at once: a first write that stalls (a slow or hung
  // disk) must find the whole window there, not a step of its animation.
  plat::PresentNow();
}

JobProgressWindow::~JobProgressWindow() {
  // A halt unwinds through here after the terminal has been given back:
  // the last screen stays as the run left it.
  if (opening_.Unwinding()) return;
  ActivityOff();
  if (IsColorDisplay()) PopColors();
  SetActivityPos(kRestingActivity.column, kRestingActivity.row);
  ActivityOn();
  PopWindow();
}

plat::OutputPlan MergeOutputPlan(const std::string& name, const plat::NameState& found, bool replace,
                                 bool exactName, const WorkArea* table) {
  plat::OutputPlan plan;
  plan.name = name;
  plan.found = found;
  plan.replace = replace;
  plan.exactName = exactName;
  if (table) plan.input = &table->file;
  plan.inputRefusal = "is the table being converted";
  return plan;
}

namespace {

[[noreturn]] void MergeFileFailed(const MergeOutput& output, int rc) {
  plat::RunError(rc, "WriteMergeFile", output.name + ": " + plat::LastFailureReason());
}

}  // namespace

void RefuseUnwritableOutput(const MergeOutput& output, const WorkArea* table) {
  if (int rc = plat::CheckOutputPlan(
          MergeOutputPlan(output.name, output.found, output.replace, output.exactName, table)))
    MergeFileFailed(output, rc);
}

// DEFAULT.REC is written as a new file that takes its name only once it is
// complete, before the viewer is offered: until then the old DEFAULT.REC
// (or none) stays, whatever ends the run.
void WriteMergeFile(MergeOutput& output, WorkAreas& areas, std::span<const int32_t> fields,
                    const MergeOptions& options) {
  WorkArea& table = InUse(areas, "WriteMergeFile");
  plat::TextFile* file = &output.file;
  if (int rc = plat::TextRewriteNew(
          file, MergeOutputPlan(output.name, output.found, output.replace, output.exactName, &table)))
    MergeFileFailed(output, rc);
  if (int rc = WriteMergeTemplate(table, file, fields)) MergeFileFailed(output, rc);
  {
    const JobProgressWindow progress(areas);
    if (int rc = WriteMergeRecords(table, file, fields, options)) MergeFileFailed(output, rc);
  }
  if (int rc = plat::TextPublish(file)) MergeFileFailed(output, rc);
  plat::WriteLn();
  // What the recoding chose and what the options could not carry over or
  // left out, above the viewer's question.
  if (const TableRecoding* r = options.recoding; r && !r->note.empty()) plat::WriteLn(r->note);
  for (const std::string& note : ConversionNotes(options)) plat::WriteLn(note);
}
