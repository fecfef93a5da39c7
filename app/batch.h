#pragma once
// Batch conversion without a screen, for scripts:
//   karvelo --fields=NAME,CITY[,...] [--output=FILE] [--force] TABLE
//   karvelo --list-fields TABLE
// The table is named and opened as on the interactive command line and the
// output is byte for byte what the interactive program writes for the same
// fields tagged in the same order.

// True when the arguments ask for the batch path (any of its options).
bool IsBatchCommand(int argc, char** argv);
// The batch program (arguments through plat::Arg); returns the exit code.
int KarveloBatch();

// Exit codes of the batch path beyond those of the interactive program.
constexpr int kExitUsage = 64;
constexpr int kExitOutputExists = 73;
