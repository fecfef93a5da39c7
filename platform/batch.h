#pragma once
// The batch backend: the program without any screen, for scripts. Screen
// memory still exists (the layers above draw into it as always) but is never
// shown; nothing reads keys.
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace plat {

// Runs `program` with the arguments after the program name, catching the
// end of the process; returns the exit status (low 8 bits). A signal from
// outside runs the shut-down and then ends the process by that signal.
int RunBatch(int argc, char** argv, ProgramMain program);

bool StderrIsTerminal();
// All of `text` on standard output, or the write's code (101; the reason in
// LastFailureReason).
int WriteStdout(std::string_view text);
void WriteStderr(std::string_view text);  // failures have nowhere to go

}  // namespace plat
