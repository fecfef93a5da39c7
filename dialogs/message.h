#pragma once
// The message box and the message cursor operations.
#include <cstdint>
#include "entry/text.h"

extern const Text NoWaitKey;     // the single character 0
extern const Text NoWaitHidden;  // the single character 1
extern int16_t OpenMessageCount;

void InitMessages();  // start-up settings; MsgSaveCursor
uint8_t MessageBox(const Text& text, const Text& keys);
void SetMessageBox(uint8_t row, uint8_t frameStyle, const Text& title);
void SetMessageColors(uint8_t frameFg, uint8_t frameBg, uint8_t textFg, uint8_t textBg);
void CloseMessage();
void MsgSaveCursor();
void MsgRestoreCursor();
void MsgHideCursor();
