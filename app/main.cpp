// Program entry: the command line is read first, so --help, --version and
// a usage error never take over the screen; options of batch use run
// without a screen; everything else runs KARVELO in the terminal.
#include "app/batch.h"
#include "app/command_line.h"
#include "app/driver.h"
#include "platform/batch.h"
#include "platform/backend.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.problem.empty()) return ReportUsageError(cl.problem);
  if (cl.Has("--help")) {
    fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (cl.Has("--version")) {
    puts("karvelo " KARVELO_VERSION);
    return 0;
  }
  if (cl.way == kBatchUse) return plat::RunBatch(argc, argv, KarveloBatch);
  return plat::RunInTerminal(argc, argv, KarveloProgram);
}
