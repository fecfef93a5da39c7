#pragma once
// The Say/Get field table: registering fields, showing them and releasing
// them again.
#include <cstdint>
#include "base/text.h"

// How the last ReadGets ended: one of the values below.
extern uint8_t GetExitCode;
enum : uint8_t {
  kGetCompleted = 0,   // the last field left forwards, or Ctrl+End, ^W
  kGetQuit = 1,        // ^Q
  kGetEscaped = 2,     // Esc, when EscapeEnabled
  kGetBackedOut = 254,  // PgUp, or the first field left backwards
  kGetPageDown = 255,  // PgDn
};

// The kind of a field of character text, the only kind registered.
constexpr uint8_t kCharacterGet = 6;

struct GetRecord {
  Text* prompt = nullptr;  // owned copy
  uint8_t row = 0, column = 0, dataColumn = 0;
  uint16_t endColumn = 0;
  uint8_t width = 0;
  uint8_t kind = kCharacterGet;
  uint8_t trim = 0;
  Text* variable = nullptr;
  uint8_t stdAttr = 0, enhAttr = 0;
  uint8_t index = 0;
};

void SayGet(uint8_t column, uint8_t row, const Text& prompt, Text& variable,
            uint8_t kind, uint8_t width, uint8_t trim);
void ClearGets();
void ShowGet(uint8_t index, bool painted, bool selected);
int GetCount();
GetRecord* GetField(int index);  // 1-based
