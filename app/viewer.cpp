// The result viewer: an offer to page through DEFAULT.REC, 21 lines a page,
// with a pause after every page, the last one included.
#include "app/viewer.h"

#include <string>

#include "app/layout.h"
#include "entry/prompt.h"
#include "base/text_helpers.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"

namespace {

constexpr int kPageLines = 21;
constexpr size_t kLineMax = 255;
// The bytes of a line of as many characters in UTF-8.
constexpr size_t kUtf8LineMax = 4 * kLineMax;

[[noreturn]] void ViewFailed(int rc) {
  plat::RunError(rc, "ViewMergeFile", "DEFAULT.REC: " + plat::LastFailureReason());
}

void CloseMergeFile(plat::TextFile& mergeFile) {
  if (int rc = plat::TextClose(&mergeFile)) ViewFailed(rc);
}

// The prompt on row 25 and the key that ends the wait.
uint8_t Pause() {
  plat::GotoXY(1, kPromptRow);
  uint8_t key = 0;
  PromptKey("Press any key to continue, ESC = Exit", key);
  return key;
}

}  // namespace

void FlushKeyboard() {
  while (KeyAvailable()) GetKey();
}

// DEFAULT.REC is complete and closed when this is called; the file read is
// the one the writer gave its name to.
void ViewMergeFile(plat::TextFile& mergeFile, bool utf8) {
  uint8_t answer = 0;
  PromptKey("Do you wish to view the DEFAULT.REC file just created Y/N ?", answer);
  if (UpCase(answer) != 'Y') return;
  plat::ClrScr();
  FlushKeyboard();
  int lines = 0;

  if (int rc = plat::TextReset(&mergeFile)) ViewFailed(rc);
  std::string line;
  while (!plat::TextEof(&mergeFile)) {
    if (int rc = plat::TextReadLn(&mergeFile, &line, utf8 ? kUtf8LineMax : kLineMax)) ViewFailed(rc);
    if (utf8) line = plat::NameForScreen(line).substr(0, kLineMax);
    plat::WriteLn(line);
    if (++lines >= kPageLines) {
      if (Pause() == keys::kEsc) {
        CloseMergeFile(mergeFile);
        return;
      }
      lines = 0;
      plat::ClrScr();
    }
  }
  // The last lines stay on screen until a key, whatever it is: the end of
  // the program clears the screen right after.
  if (lines > 0) Pause();
  CloseMergeFile(mergeFile);
}
