// Program entry: the command line is read first, so --help, --version and
// a usage error never take over the screen; options of batch use run
// without a screen; everything else runs KARVELO in the terminal.
#include "app/batch.h"
#include "app/command_line.h"
#include "app/driver.h"
#include "platform/batch.h"
#include "platform/backend.h"
#include "platform/files.h"

#include <string>
#include <vector>

namespace {

// --help and --version on standard output; a write that fails (a full disk)
// is reported as batch use reports one, with its code.
int Print(const std::string& text, const char* where) {
  int rc = plat::WriteStdout(text);
  if (rc != 0)
    plat::WriteStderr("Runtime error " + std::to_string(rc) + " at " + where + ".\nstandard output: " +
                      plat::LastFailureReason() + "\n");
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.problem.empty()) return ReportUsageError(cl.problem);
  if (cl.Has("--help")) return Print(HelpText(), "ShowHelp");
  if (cl.Has("--version")) return Print("karvelo " KARVELO_VERSION "\n", "ShowVersion");
  if (cl.way == kBatchUse) return plat::RunBatch(argc, argv, KarveloBatch);
  return plat::RunInTerminal(argc, argv, KarveloProgram);
}
