// The exit routine of the full-screen program.
#include "app/exit_program.h"

#include "entry/prompt.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "screen/colors.h"
#include "screen/video.h"

void ClearForExit() {
  if (IsColorDisplay()) SetColors(7, 0, 0, 7);
  ShowCursor();
  SetCurrentAttr(0x07);
  plat::ClrScr();
}

void ExitProgram() {
  ClearForExit();
  plat::Halt(0);
}
