// The command line: the table of options and the one parser of both ways
// of use.
#include "app/command_line.h"

#include "platform/batch.h"
#include "platform/process.h"

namespace {

// A new option is a new row here; the way of use, the parser's checks and
// the --help lines follow from it.
constexpr OptionSpec kOptions[] = {
    {"--fields", nullptr, "LIST", kBatchUse, false, "convert without a screen: these fields, in this order"},
    {"--output", nullptr, "FILE", kBatchUse, false, "write FILE instead of DEFAULT.REC (\"-\": standard output)"},
    {"--force", nullptr, nullptr, kBatchUse, false, "replace an existing output"},
    {"--list-fields", nullptr, nullptr, kBatchUse, false, "print the field descriptions"},
    {"--help", "-h", nullptr, kBothWays, true, "show this text"},
    {"--version", nullptr, nullptr, kBothWays, true, "show the version"},
};

constexpr char kSynopsis[] =
    "Usage: karvelo [TABLE]\n"
    "       karvelo --fields=NAME[,NAME...] [--output=FILE] [--force] TABLE\n"
    "       karvelo --list-fields TABLE\n";

constexpr char kAbout[] =
    "Converts a dBASE table (.DBF) into DEFAULT.REC, the merge data file of a word\n"
    "processor: choose the table, mark the fields, page through the result.\n"
    "TABLE without \".\" gets \".DBF\"; with * or ? it is a mask for a pick list;\n"
    "without TABLE the pick list shows the *.DBF tables here. \"--\" ends the options.\n";

constexpr char kKeysAndCodes[] =
    "Keys: arrows, PgUp/PgDn, Home/End move; Enter chooses or goes on; Space marks\n"
    "a field; Esc leaves; Ctrl+C stops the program; Ctrl+Z suspends it.\n"
    "Exit codes: 0 normal end (also when a dialog is left); 1 no usable terminal;\n"
    "2 the table is not there; the error number of a halt screen (210: not a\n"
    "table) or of a \"Runtime error\" line; 64 usage error; 73 the output exists\n"
    "(batch); 255 Ctrl+C; 128 + N ended by signal N.\n"
    "Needs a terminal of at least 80x25 (TERM set); NO_COLOR=1 gives monochrome,\n"
    "COUNTRY sets the country style. More in karvelo(1).\n";

const OptionSpec* Find(const std::string& name) {
  for (const OptionSpec& o : kOptions)
    if (name == o.name || (o.shortName && name == o.shortName)) return &o;
  return nullptr;
}

// The name of the first option given that belongs to one way of use only.
std::string OnlyOfWay(const CommandLine& cl, uint8_t way) {
  for (const OptionSpec& o : kOptions)
    if (o.ways == way && cl.Has(o.name)) return o.name;
  return "";
}

// One argument that starts with "-": an option with or without its value.
std::string TakeOption(const std::string& arg, CommandLine* cl) {
  size_t eq = arg.find('=');
  bool hasValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
  std::string name = hasValue ? arg.substr(0, eq) : arg;
  const OptionSpec* o = Find(name);
  if (o == nullptr) return "unknown option " + (hasValue ? name : arg);
  if (o->value && !hasValue) return std::string(o->name) + " needs a value: " + o->name + "=" + o->value;
  if (!o->value && hasValue) return std::string(o->name) + " takes no value";
  if (cl->Has(o->name)) return std::string(o->name) + " is given more than once";
  cl->given[o->name] = hasValue ? arg.substr(eq + 1) : "";
  return "";
}

std::string Check(const std::vector<std::string>& args, CommandLine* cl) {
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && !arg.empty() && arg[0] == '-') {
      if (std::string problem = TakeOption(arg, cl); !problem.empty()) return problem;
    } else if (cl->table.empty()) {
      if (arg.empty()) return "an empty table name";
      cl->table = arg;
    } else {
      return "more than one table given: " + arg;
    }
  }
  for (const OptionSpec& o : kOptions)
    if (o.alone && cl->Has(o.name) && args.size() > 1) return std::string(o.name) + " takes no other arguments";
  std::string batch = OnlyOfWay(*cl, kBatchUse);
  std::string fullScreen = OnlyOfWay(*cl, kFullScreen);
  if (!batch.empty() && !fullScreen.empty()) return fullScreen + " cannot be used with " + batch;
  cl->way = batch.empty() ? kFullScreen : kBatchUse;
  return "";
}

}  // namespace

std::span<const OptionSpec> Options() { return kOptions; }

std::string CommandLine::Value(const std::string& name) const {
  auto it = given.find(name);
  return it == given.end() ? std::string() : it->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  cl.problem = Check(args, &cl);
  return cl;
}

CommandLine ProgramCommandLine() {
  std::vector<std::string> args;
  for (int i = 1; i <= plat::ArgCount(); ++i) args.push_back(plat::Arg(i));
  return ParseCommandLine(args);
}

std::string HelpText() {
  std::string options;
  for (const OptionSpec& o : kOptions) {
    std::string left = o.shortName ? std::string(o.shortName) + ", " + o.name : o.name;
    if (o.value) left += std::string("=") + o.value;
    left.resize(16, ' ');
    options += "  " + left + o.help + "\n";
  }
  return std::string(kSynopsis) + kAbout + "\n" + options + "\n" + kKeysAndCodes;
}

int ReportUsageError(const std::string& problem) {
  plat::WriteStderr("karvelo: " + problem + "\n" + kSynopsis + "Try 'karvelo --help' for more information.\n");
  return kExitUsage;
}
