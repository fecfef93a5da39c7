#pragma once
// Field descriptions, the field chooser and the DEFAULT.REC writer.
#include <cstdint>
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
// BuildFieldDescriptions is done by the caller; this is the field step:
// ChooseFields, then (when something was chosen) WriteMergeFile and the viewer.
void RunFieldStep();
