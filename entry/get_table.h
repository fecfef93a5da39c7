#pragma once
// The Say/Get field table: registering fields, showing them, editing them
// (ReadGets) and releasing them again.
#include <array>
#include <cstdint>
#include "base/text.h"

// How the last ReadGets ended: one of the values below.
enum : uint8_t {
  kGetCompleted = 0,   // the last field left forwards, or Ctrl+End, ^W
  kGetQuit = 1,        // ^Q
  kGetEscaped = 2,     // Esc, when EnableEscape was called
  kGetBackedOut = 254,  // PgUp, or the first field left backwards
  kGetPageDown = 255,  // PgDn
};

// The kind of a field of character text, the only kind registered.
constexpr uint8_t kCharacterGet = 6;
constexpr int kMaxGets = 128;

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

// One table of up to 128 fields, its escape switch and how its last
// ReadGets ended. It owns the fields' records, released by ReadGets,
// ClearGets and its own end.
class GetTable {
 public:
  // The slots; error 217 "For GET table [SAYGET4]" when the heap has not
  // 512 bytes for them.
  GetTable();
  GetTable(const GetTable&) = delete;
  GetTable& operator=(const GetTable&) = delete;
  ~GetTable();

  void SayGet(uint8_t column, uint8_t row, const Text& prompt, Text& variable, uint8_t kind, uint8_t width,
              uint8_t trim);
  void ClearGets();
  void ShowGet(uint8_t index, bool painted, bool selected) const;
  // Runs the line editor over the fields from the first until one leaves
  // the form, then shows them plain and releases them; GetExitCode tells
  // how it ended (0 when no field was registered).
  void ReadGets();
  int GetCount() const { return count_; }
  GetRecord* GetField(int index) const;  // 1-based
  // From now on Esc ends the entry with kGetEscaped.
  void EnableEscape() { escapeEnabled_ = true; }
  bool EscapeEnabled() const { return escapeEnabled_; }
  uint8_t GetExitCode() const { return exitCode_; }
  // The line editor's: how the entry ends.
  void SetGetExitCode(uint8_t code) { exitCode_ = code; }

 private:
  std::array<GetRecord*, kMaxGets> slots_{};
  int count_ = 0;
  uint8_t exitCode_ = kGetCompleted;
  bool escapeEnabled_ = false;
};
