#pragma once
// The message box and the message cursor operations.
#include <cstdint>
#include "base/text.h"

extern const Text NoWaitKey;     // the single character 0
extern const Text NoWaitHidden;  // the single character 1
extern int16_t OpenMessageCount;

void InitMessages();  // start-up settings; MsgSaveCursor
// The option words "CENTERTEXT" and "TIMEOUT=n " are taken out of `text`:
// for the program's own texts only.
uint8_t MessageBox(const Text& text, const Text& keys);
// The same box for a text that holds what a user typed or the file system
// gave (a file name): `text` is shown as it is, and the option words come
// from `options` alone.
uint8_t MessageBoxWith(const Text& options, const Text& text, const Text& keys);
void SetMessageBox(uint8_t row, uint8_t frameStyle, const Text& title);
void SetMessageColors(uint8_t frameFg, uint8_t frameBg, uint8_t textFg, uint8_t textBg);
void CloseMessage();
void MsgSaveCursor();
void MsgRestoreCursor();
void MsgHideCursor();
