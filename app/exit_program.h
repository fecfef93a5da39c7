#pragma once
// The one exit routine of the full-screen program.

// The steps of the exit routine up to the end of the process: a colour
// display back to its plain colours, the cursor shown, the screen cleared.
void ClearForExit();
// ClearForExit, then the end of the process with exit code 0.
[[noreturn]] void ExitProgram();
