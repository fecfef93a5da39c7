#pragma once
// Field descriptions, the field chooser and the DEFAULT.REC writer.
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "app/merge_options.h"
#include "base/text.h"
#include "platform/files.h"

extern std::vector<Text> FieldDescriptions;  // index 1..FieldCount (entry 0 unused)
extern std::vector<int32_t> ChosenFields;    // index 1..ChosenCount
extern int32_t ChosenCount;
extern plat::TextFile MergeFile;
// What stood at DEFAULT.REC when the user was asked about it (or when the
// run began) and whether the user chose to overwrite it: the writer replaces
// nothing else, and refuses whatever appeared meanwhile.
extern plat::NameState MergeFileFound;
extern bool MergeFileOverlay;

void BuildFieldDescriptions();
Text FieldTypeWord(uint8_t field);
Text FieldDescriptionText(int32_t& item);
void ChooseFields();
void WriteMergeFile();
void ShowJobProgress(bool on);
// ---- The writer's core: no screen code, shared with the batch path ----------
// The options of the full-screen conversion, set by the driver from the
// command line once the table is open.
extern MergeOptions MergeFileOptions;
// Each returns the first failing I/O result (0 when every write succeeded);
// the caller decides how a failure ends the run. `fields` are field numbers
// of the current work area, in the order they are to appear.
// The template ("@TEMPLATE{", one "<NAME>" line per field) and the data marker.
int WriteMergeTemplate(plat::TextFile* out, std::span<const int32_t> fields);
// One block per record, from the current record to the end of the table,
// moving with SKIP by 1 (deleted records included).
int WriteMergeRecords(plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options = {});
// Both of the above.
int WriteMergeData(plat::TextFile* out, std::span<const int32_t> fields, const MergeOptions& options = {});
// The output plan for `name`: replace what was found there only when the
// user said so, and never the open table.
plat::OutputPlan MergeOutputPlan(const std::string& name, const plat::NameState& found, bool replace);
