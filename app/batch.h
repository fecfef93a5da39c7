#pragma once
// Batch conversion without a screen, for scripts:
//   karvelo --fields=NAME,CITY[,...] [--output=FILE] [--force] TABLE
//   karvelo --list-fields TABLE
// The table is named and opened as on the interactive command line and the
// output is byte for byte what the interactive program writes for the same
// fields tagged in the same order.

// The batch program (arguments through plat::Arg); returns the exit code.
int KarveloBatch();

// The exit code of the batch path beyond those of the interactive program
// and kExitUsage of the command line.
constexpr int kExitOutputExists = 73;
