// The exit routine of the full-screen program.
#include "app/exit_program.h"

#include "app/palette.h"

#include "entry/prompt.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "screen/colors.h"
#include "screen/video.h"

void ClearForExit() {
  if (IsColorDisplay()) SetColors(kExitScreen);
  ShowCursor();
  SetCurrentAttr(AttrOf(kExitScreen.standard));
  plat::ClrScr();
}

void ExitProgram() {
  ClearForExit();
  plat::Halt(0);
}
