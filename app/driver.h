#pragma once
// The program driver: start-up order, run sequence, exit routine.
#include <string>

#include "base/text.h"

extern Text TableName;

// The whole program, as main runs it (arguments through plat::Arg).
int KarveloProgram();
void StartUp();  // every subsystem, in the start-up order
// The run sequence after StartUp; ends through ExitProgram (or a halt).
[[noreturn]] void RunProgram();
void ChooseTable();
// A table named on the command line as a full path, with ".DBF" added to a
// name without "." when `defaultExtension`. A path too long for a path text
// is refused with 3 (the halt screen), never cut into another file's name.
Text ExpandedTablePath(const std::string& name, bool defaultExtension);
