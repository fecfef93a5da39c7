#pragma once
// Field descriptions, the field chooser and the DEFAULT.REC writer.
#include <cstdint>
#include <span>
#include <vector>
#include "entry/text.h"
#include "platform/files.h"

extern std::vector<Text> FieldDescriptions;  // index 1..FieldCount (entry 0 unused)
extern std::vector<int32_t> ChosenFields;    // index 1..ChosenCount
extern int32_t ChosenCount;
extern plat::TextFile MergeFile;

void BuildFieldDescriptions();
Text FieldTypeWord(uint8_t field);
Text FieldDescriptionText(int16_t& item);
void ChooseFields();
void WriteMergeFile();
void ShowJobProgress(bool on);
// ---- The writer's core: no screen code, shared with the batch path ----------
// Each returns the first failing I/O result (0 when every write succeeded);
// the caller decides how a failure ends the run. `fields` are field numbers
// of the current work area, in the order they are to appear.
// The template ("@TEMPLATE{", one "<NAME>" line per field) and the data marker.
int WriteMergeTemplate(plat::TextFile* out, std::span<const int32_t> fields);
// One block per record, from the current record to the end of the table,
// moving with SKIP by 1 (deleted records included).
int WriteMergeRecords(plat::TextFile* out, std::span<const int32_t> fields);
// Both of the above.
int WriteMergeData(plat::TextFile* out, std::span<const int32_t> fields);

// BuildFieldDescriptions is done by the caller; this is the field step:
// ChooseFields, then (when something was chosen) WriteMergeFile and the viewer.
void RunFieldStep();
