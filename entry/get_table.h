#pragma once
// Say/Get field table, ReadGets and the line editor.
#include <cstdint>
#include "entry/text.h"

// How the last ReadGets ended: one of the values below.
extern uint8_t GetExitCode;
enum : uint8_t {
  kGetCompleted = 0,   // the last field left forwards, or Ctrl+End, ^W
  kGetQuit = 1,        // ^Q
  kGetEscaped = 2,     // Esc, when EscapeEnabled
  kGetBackedOut = 254,  // PgUp, or the first field left backwards
  kGetPageDown = 255,  // PgDn
};
extern bool EscapeEnabled;

struct GetRecord {
  Text* prompt = nullptr;  // owned copy
  uint8_t row = 0, column = 0, dataColumn = 0;
  uint16_t endColumn = 0;
  uint8_t width = 0;
  uint8_t kind = 6;
  uint8_t trim = 0;
  Text* variable = nullptr;
  uint8_t stdAttr = 0, enhAttr = 0;
  uint8_t index = 0;
};

void SayGet(uint8_t column, uint8_t row, const Text& prompt, Text& variable,
            uint8_t kind, uint8_t width, uint8_t trim);
void ReadGets();
void ClearGets();
void ShowGet(uint8_t index, bool painted, bool selected);
// Edits field `index`; updates `fieldNumber` to the next field to edit.
void EditGet(uint8_t index, int& fieldNumber);
// Start-up of the data-entry subsystem and the screen state (registers the
// shut-down step).
void InitDataEntry();
int GetCount();
GetRecord* GetField(int index);  // 1-based
