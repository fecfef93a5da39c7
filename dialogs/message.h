#pragma once
// The message box and the message cursor operations.
#include <cstdint>
#include "base/text.h"

// The key sets that draw the box and leave it open: the single character 0
// (the cursor shape comes back at once) and 1 (the cursor stays hidden).
inline constexpr Text NoWaitKey = Text::Byte(0);
inline constexpr Text NoWaitHidden = Text::Byte(1);

// The box row that centres the box vertically.
inline constexpr uint8_t kCentredBoxRow = 255;

// The option words found in a message text ("CENTERTEXT", "TIMEOUT=n ").
struct MessageOptions {
  bool centre = false;
  bool timeout = false;
  int16_t seconds = 0;
};

// The message box's settings, kept from box to box until changed, and its
// state: the boxes no-wait calls left open on the window stack and the
// saved cursor shape. One object serves every box of a run.
class MessageBoxes {
 public:
  MessageBoxes();  // start-up settings; MsgSaveCursor
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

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
  int16_t OpenMessageCount() const { return openCount_; }

 private:
  uint8_t ShowMessage(const MessageOptions& opt, const Text& text, const Text& keys);

  uint8_t row_ = kCentredBoxRow;
  uint8_t frame_ = 1;
  Text title_;
  uint8_t frameFg_ = 7, frameBg_ = 0, textFg_ = 7, textBg_ = 0;
  int16_t openCount_ = 0;
  uint16_t savedCursorShape_ = 0;
};

// The cursor shape MsgSaveCursor keeps: the one set now, or on a monochrome
// display the real shape for the colour default it reports.
uint16_t CursorShapeToSave();
void MsgHideCursor();
