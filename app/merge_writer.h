#pragma once
// Field descriptions, the field chooser and the DEFAULT.REC writer.
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "app/job.h"
#include "app/merge_options.h"
#include "base/text.h"
#include "base/unwinding.h"
#include "dialogs/gauge.h"
#include "dialogs/tag_list.h"
#include "platform/files.h"
#include "table/workarea.h"

// The field list of the table: one line per field, field 1 first.
std::vector<Text> BuildFieldDescriptions(const WorkArea& table);
Text FieldTypeWord(const WorkArea& table, uint8_t field);
// The tag list's item text: line `item` of the field list (empty outside it).
Text FieldDescriptionText(std::span<const Text> descriptions, int32_t item);
// Runs `fieldList` over `descriptions` and returns the field numbers
// tagged, in tagging order; empty when nothing was chosen.
std::vector<int32_t> ChooseFields(std::span<const Text> descriptions, TagList& fieldList);
// Writes `fields` of the table current in `areas` to `output` with its
// progress window and gives the file its name once complete (the driver
// then offers the viewer).
void WriteMergeFile(MergeOutput& output, WorkAreas& areas, std::span<const int32_t> fields,
                    const MergeOptions& options);
// Ends the run as the writer would, with its words, when it would refuse
// what stands at the output's name now (a FIFO, a folder, the table being
// converted, `table` when one is open, ...): said at once, before the work
// is asked for. The writer checks again.
void RefuseUnwritableOutput(const MergeOutput& output, const WorkArea* table);
// The JOB PROGRESS window, open while the object lives: the screen saved,
// the box, the activity indicator in it and the gauge, which follows the
// records of the table current in `areas` at the opening, for as long as the
// window lives (the work areas must outlive it). Its end puts the screen
// back and the indicator in the top right corner, unless a halt is unwinding
// the run (the last screen then stays as it is).
class JobProgressWindow {
 public:
  explicit JobProgressWindow(WorkAreas& areas);
  JobProgressWindow(const JobProgressWindow&) = delete;
  JobProgressWindow& operator=(const JobProgressWindow&) = delete;
  ~JobProgressWindow();

 private:
  Gauge gauge_;
  UnwindWatch opening_;
};
// ---- The writer's core: no screen code, shared with the batch path ----------
// Each returns the first failing I/O result (0 when every write succeeded);
// the caller decides how a failure ends the run. `fields` are field numbers
// of `table`, in the order they are to appear.
// The template ("@TEMPLATE{", one "<NAME>" line per field) and the data marker.
int WriteMergeTemplate(const WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields);
// One block per record, from the current record to the end of the table,
// moving with SkipOn, SKIP by 1 (deleted records included).
int WriteMergeRecords(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                      const MergeOptions& options = {});
// Both of the above.
int WriteMergeData(WorkArea& table, plat::TextFile* out, std::span<const int32_t> fields,
                   const MergeOptions& options = {});
// The output plan for `name`: replace what was found there only when the
// user said so, and never `table`, the table being converted (when open).
plat::OutputPlan MergeOutputPlan(const std::string& name, const plat::NameState& found, bool replace,
                                 bool exactName, const WorkArea* table);
