// The command line: the table of options and the one parser of both ways
// of use.
#include "app/command_line.h"

#include <algorithm>

#include "app/codepage_option.h"
#include "app/format_option.h"
#include "platform/batch.h"
#include "platform/escape_controls.h"
#include "platform/process.h"

namespace {

// A new option is a new row here; the way of use, the parser's checks and
// the --help lines follow from it.
const Option kOptions[] = {
    {"--fields", nullptr, "LIST", kBatchUse, false, "convert without a screen: these fields, in this order"},
    {"--output", nullptr, "FILE", kBatchUse, false, "write FILE instead of DEFAULT.REC (\"-\": standard output)"},
    {"--force", nullptr, nullptr, kBatchUse, false, "replace an existing output"},
    {"--list-fields", nullptr, nullptr, kBatchUse, false, "print the field descriptions"},
    {"--check", nullptr, nullptr, kBatchUse, false, "report whether TABLE converts cleanly, options included"},
    {"--format", nullptr, "FORMAT", kBatchUse, false, "rec: DEFAULT.REC (default); csv: UTF-8 CSV, DEFAULT.CSV",
     FormatOptionProblem},
    {"--bom", nullptr, nullptr, kBatchUse, false, "begin the CSV with a byte-order mark"},
    {"--values", nullptr, nullptr, kBothWays, false, "values and memo texts, not words; more tables (Tables:)"},
    {"--codepage", nullptr, "FROM[:TO]", kBothWays, false, "recode text from FROM (or auto) to TO (437; CSV: UTF-8)",
     CodePageOptionProblem},
    {"--skip-deleted", nullptr, nullptr, kBothWays, false, "leave out the records marked deleted"},
    {"--help", "-h", nullptr, kBothWays, true, "show this text"},
    {"--version", nullptr, nullptr, kBothWays, true, "show the version"},
};

constexpr char kSynopsis[] =
    "Usage: karvelo [TABLE]\n"
    "       karvelo --fields=NAME[,NAME...] [--output=FILE] [--force] TABLE\n"
    "       karvelo --list-fields TABLE | --check TABLE\n";

constexpr char kAbout[] =
    "Converts a dBASE table (.DBF) into DEFAULT.REC, a word processor's merge data.\n"
    "TABLE without \".\" gets \".DBF\"; * or ? make a pick-list mask; \"--\" ends options.\n";

constexpr char kTables[] =
    "Tables: dBASE III and II (03h 83h 02h): C as stored, D L M N as words; --values:\n"
    "their values, a memo's text (on one line in DEFAULT.REC), and dBASE IV, FoxPro,\n"
    "Visual FoxPro: F I + B O Y T @ V values, G P W Q words, nulls empty.\n";

constexpr char kKeysAndCodes[] =
    "Keys: arrows, PgUp/PgDn, Home/End move; Enter; Space marks; Esc; Ctrl+C; Ctrl+Z.\n"
    "Exit codes: 0 normal end; 1 no terminal; 2 no such table; 64 usage; 65 --check\n"
    "problems; 73 output exists; 255 Ctrl+C; 128+N signal N; others a halt's error.\n"
    "Needs an 80x25 terminal; NO_COLOR=1 monochrome; COUNTRY sets dates; karvelo(1).\n";

const Option* Find(const std::string& name) {
  for (const Option& o : kOptions)
    if (name == o.name || (o.shortName && name == o.shortName)) return &o;
  return nullptr;
}

// The name of the first option given that belongs to one way of use only.
std::string OnlyOfWay(const CommandLine& cl, uint8_t way) {
  for (const Option& o : kOptions)
    if (o.ways == way && cl.Has(o.name)) return o.name;
  return "";
}

// One argument that starts with "-": an option with or without its value.
std::string TakeOption(const std::string& arg, CommandLine* cl) {
  size_t eq = arg.find('=');
  bool hasValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
  std::string name = hasValue ? arg.substr(0, eq) : arg;
  const Option* o = Find(name);
  if (o == nullptr) return "unknown option " + (hasValue ? name : arg);
  if (o->value && !hasValue) return std::string(o->name) + " needs a value: " + o->name + "=" + o->value;
  if (!o->value && hasValue) return std::string(o->name) + " takes no value";
  if (cl->Has(o->name)) return std::string(o->name) + " is given more than once";
  std::string value = hasValue ? arg.substr(eq + 1) : "";
  if (o->checkValue)
    if (std::string problem = o->checkValue(value); !problem.empty()) return problem;
  cl->given[o->name] = value;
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
  for (const Option& o : kOptions)
    if (o.alone && cl->Has(o.name) && args.size() > 1) return std::string(o.name) + " takes no other arguments";
  std::string batch = OnlyOfWay(*cl, kBatchUse);
  std::string fullScreen = OnlyOfWay(*cl, kFullScreen);
  if (!batch.empty() && !fullScreen.empty()) return fullScreen + " cannot be used with " + batch;
  cl->way = batch.empty() ? kFullScreen : kBatchUse;
  return "";
}

}  // namespace

std::span<const Option> Options() { return kOptions; }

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

namespace {

// An option as --help shows it: "-h, --help", "--output=FILE".
std::string OptionText(const Option& o) {
  std::string l = o.shortName ? std::string(o.shortName) + ", " + o.name : o.name;
  return o.value ? l + "=" + o.value : l;
}

// Every option of the table, for the short usage, in lines of at most 80
// columns.
std::string OptionsLine() {
  constexpr size_t kWidth = 80;
  const std::string lead = "Options: ", indent(lead.size(), ' ');
  std::string all, line = lead;
  for (const Option& o : kOptions) {
    std::string item = o.shortName ? std::string(o.shortName) + "|" + o.name : o.name;
    if (o.value) item += std::string("=") + o.value;
    if (line.size() > lead.size() && line.size() + 1 + item.size() > kWidth) {
      all += line + "\n";
      line = indent;
    }
    line += (line.size() > lead.size() ? " " : "") + item;
  }
  return all + line + "\n";
}

}  // namespace

std::string HelpText() {
  size_t width = 0;
  for (const Option& o : kOptions) width = std::max(width, OptionText(o).size() + 2);
  std::string options;
  for (const Option& o : kOptions) {
    std::string l = OptionText(o);
    l.resize(width, ' ');
    options += "  " + l + o.help + "\n";
  }
  // Without blank lines between the parts, which would not leave it one
  // screen: the options stand out by their indent.
  return std::string(kSynopsis) + kAbout + options + kTables + kKeysAndCodes;
}

int ReportUsageError(const std::string& problem) {
  // The problem may quote an argument, which may be a file's name.
  plat::WriteStderr("karvelo: " + plat::EscapeControls(problem) + "\n" + kSynopsis + OptionsLine() +
                    "Try 'karvelo --help' for more information.\n");
  return kExitUsage;
}
