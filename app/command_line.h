#pragma once
// The command line of both ways of use, the full-screen program and batch
// use without a screen: one table of options and one parser, read by main
// (to choose the way of use or refuse the arguments before anything else)
// and again by the driver and the batch program for what they need.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// The ways of use an option belongs to.
enum UseWays : uint8_t {
  kFullScreen = 1,
  kBatchUse = 2,
  kBothWays = kFullScreen | kBatchUse,
};

// One option of the command line.
struct Option {
  const char* name;       // "--fields"
  const char* shortName;  // "-h", or nullptr
  // The value's placeholder for an option written --name=VALUE ("LIST");
  // nullptr for an option without a value.
  const char* value;
  uint8_t ways;           // UseWays; an option of batch use only asks for it
  bool alone;             // only valid as the one argument (--help)
  const char* help;       // its line in --help
  // The problem with a value given (empty when it is sound), or nullptr
  // when any value goes.
  std::string (*checkValue)(const std::string& value) = nullptr;
};

// Every option of the program.
std::span<const Option> Options();

struct CommandLine {
  UseWays way = kFullScreen;
  std::string table;    // the table argument ("" when none)
  std::string problem;  // a usage error when not empty
  // The options given, by name, with their values ("" for an option
  // without one).
  std::map<std::string, std::string> given;

  bool Has(const std::string& name) const { return given.count(name) != 0; }
  std::string Value(const std::string& name) const;
};

// The arguments after the program name. "--" ends the options; after it
// every argument is a table argument. An argument starting with "-" that is
// no option, a value missing or not wanted, an option given twice, a second
// table argument, an option of one way of use with one of the other, or an
// option that must stand alone with other arguments is a usage error.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The same for the program's own arguments (plat::Arg).
CommandLine ProgramCommandLine();

// The text of --help: every way of use, the options of the table, keys and
// exit codes, on one screen.
std::string HelpText();
// A usage error on standard error: the problem, the short usage and a
// pointer to --help. Returns kExitUsage.
int ReportUsageError(const std::string& problem);

constexpr int kExitUsage = 64;
