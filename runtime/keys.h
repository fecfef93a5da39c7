#pragma once
// The PC key codes GetKey gives. A key with a character gives its code, the
// control keys and Ctrl+letter their control codes; a key without one gives
// kExtended and then, on the next call, its scan code. The lists and the
// line editor translate the cursor keys' scan codes to the control codes of
// their own commands, so Ctrl+letter and the cursor key do the same.
#include <cstdint>

namespace keys {

// First codes.
inline constexpr uint8_t kExtended = 0;    // a key without a character: its scan code follows
inline constexpr uint8_t kBackspace = 8;   // also Ctrl+H
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kCtrlEnter = 10;  // also Ctrl+J: a line feed
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kSpace = 32;

// Ctrl+A to Ctrl+Z give 1 to 26.
constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

// Scan codes: the second code of an extended key.
inline constexpr uint8_t kScanShiftTab = 0x0F;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanIns = 0x52;
inline constexpr uint8_t kScanDel = 0x53;
inline constexpr uint8_t kScanCtrlLeft = 0x73;
inline constexpr uint8_t kScanCtrlRight = 0x74;
inline constexpr uint8_t kScanCtrlEnd = 0x75;
inline constexpr uint8_t kScanCtrlHome = 0x77;

}  // namespace keys
