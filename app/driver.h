#pragma once
// The program driver: start-up order, run sequence, exit routine.
#include <string>

#include "app/job.h"
#include "app/widgets.h"
#include "base/text.h"

// The whole program, as main runs it (arguments through plat::Arg).
int KarveloProgram();
void StartUp();  // every subsystem, in the start-up order
// The run sequence after StartUp, with the caller's widgets and a job of its
// own; ends through ExitProgram (or a halt), the job released on the way out.
[[noreturn]] void RunProgram(Widgets& widgets);
// The same with the caller's job, which holds what the run chose and wrote
// when it ends, until the caller lets it go.
[[noreturn]] void RunProgram(Job& job, Widgets& widgets);
// The table to convert, as a full path: `named` on the command line, or
// from `tableList`; never empty, as the program ends through ExitProgram
// when there is none.
Text ChooseTable(const std::string& named, PickList& tableList);
// The table named on the command line as a message to the user names it:
// as written, with the ".DBF" the lookup adds (NameOfTable), each
// part of it that is on disk as it stands there; never the upper-cased full
// path the table part works with, which may name nothing that exists.
std::string TableNameForUser(const std::string& named);
// `text` (a halt's context, say) with the table part's path of `named`
// replaced by TableNameForUser.
std::string WithTableNameForUser(const std::string& text, const std::string& named);
