// Program entry: --help and --version on their own; the batch options run
// without a screen; everything else runs KARVELO in the terminal.
#include "app/batch.h"
#include "app/driver.h"
#include "platform/batch.h"
#include "platform/backend.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kUsage[] =
    "Usage: karvelo [TABLE]\n"
    "       karvelo --fields=NAME[,NAME...] [--output=FILE] [--force] TABLE\n"
    "       karvelo --list-fields TABLE\n"
    "\n"
    "Converts a dBASE table (.DBF) into DEFAULT.REC, the merge data file of a\n"
    "word processor, in the current directory: choose the table, mark the\n"
    "fields to carry over, and page through the result.\n"
    "\n"
    "TABLE names the table; without a \".\" it gets \".DBF\". A TABLE holding\n"
    "* or ? is a mask: the matching tables are offered in a pick list. Without\n"
    "TABLE the pick list shows the *.DBF tables of the current directory.\n"
    "--fields converts without a screen, the named fields in that order (an\n"
    "existing output is replaced only with --force); --list-fields prints\n"
    "the field descriptions.\n"
    "\n"
    "Keys: arrows, PgUp/PgDn, Home/End move; Enter chooses or goes on; Space\n"
    "marks a field; Esc leaves; Ctrl+C stops the program.\n"
    "\n"
    "Exit codes: 0 normal end (also when a dialog is left); 1 no usable\n"
    "terminal; the error code after the halt screen (for example 210, not a\n"
    "table); the error number after a \"Runtime error\" line; 255 after Ctrl+C;\n"
    "128 + the signal number when ended by a signal; without a screen also\n"
    "64 (usage error) and 73 (the output exists).\n"
    "\n"
    "Needs a terminal of at least 80x25 (TERM set). NO_COLOR set to a value\n"
    "gives the monochrome display; COUNTRY sets the country style.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    puts("karvelo " KARVELO_VERSION);
    return 0;
  }
  if (IsBatchCommand(argc, argv)) return plat::RunBatch(argc, argv, KarveloBatch);
  return plat::RunInTerminal(argc, argv, KarveloProgram);
}
