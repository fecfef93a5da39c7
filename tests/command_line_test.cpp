// The command line of both ways of use, on the real binary: usage errors
// before anything else, -h, "--", and --help on one screen.
#include "app/command_line.h"
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace {

class CommandLine : public tmux::EndToEndTest {
 protected:
  CommandLine() : EndToEndTest("command-line") {}
  // The binary in the scratch folder, standard input not a terminal.
  tmux::PlainRun RunIn(const std::vector<std::string>& args) {
    std::string cmd = "cd " + tmux::Quote(dir_) + " && exec " + tmux::Quote(KARVELO_BINARY);
    for (const std::string& a : args) cmd += " " + tmux::Quote(a);
    return tmux::RunPlain({"sh", "-c", cmd});
  }
};

dbf::Table People() {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 8, 0}, {"CITY", 'C', 8, 0}};
  t.records = {{{"Ann", "Rome"}}};
  return t;
}

TEST_F(CommandLine, UsageErrorsInBothWaysOfUseEndWith64AndTheShortUsage) {
  dbf::WriteTable(dir_ + "/people.dbf", People());
  const struct {
    std::vector<std::string> args;
    std::string problem;  // the first line on standard error
  } cases[] = {
      {{"-x"}, "karvelo: unknown option -x"},
      {{"--bogus", "people"}, "karvelo: unknown option --bogus"},
      {{"-"}, "karvelo: unknown option -"},
      {{"people", "other"}, "karvelo: more than one table given: other"},
      {{""}, "karvelo: an empty table name"},
      {{"--help", "people"}, "karvelo: --help takes no other arguments"},
      {{"people", "-h"}, "karvelo: --help takes no other arguments"},
      {{"--version", "people"}, "karvelo: --version takes no other arguments"},
      {{"--fields=NAME", "people", "other"}, "karvelo: more than one table given: other"},
      {{"--fields=NAME", "--fields=CITY", "people"}, "karvelo: --fields is given more than once"},
      {{"--force", "--fields=NAME", "--force", "people"}, "karvelo: --force is given more than once"},
      {{"--fields", "people"}, "karvelo: --fields needs a value: --fields=LIST"},
      {{"--force=yes", "--fields=NAME", "people"}, "karvelo: --force takes no value"},
      {{"--fields=NAME", "-o", "people"}, "karvelo: unknown option -o"},
      {{"--codepage=850:", "people"}, "karvelo: --codepage=850: names no code page after \":\""},
      {{"--codepage=:437", "people"}, "karvelo: --codepage=:437 names no code page before \":\""},
      {{"--codepage=", "people"}, "karvelo: --codepage= names no code page"},
      {{"--format=xml", "--fields=NAME", "people"}, "karvelo: unknown format xml: --format=rec or --format=csv"},
      {{"--bom", "--fields=NAME", "people"}, "karvelo: --bom needs --format=csv"},
      {{"--format=rec", "--bom", "--check", "people"}, "karvelo: --bom needs --format=csv"},
      {{"--format=csv", "--codepage=1252:850", "--fields=NAME", "people"},
       "karvelo: --format=csv writes UTF-8: --codepage=1252:850 names another code page to write"},
      // CSV is written in batch use only.
      {{"--format=csv", "people"}, "karvelo: --format=csv converts without a screen: give --fields too"},
      {{"--format=csv", "--values", "people"}, "karvelo: --format=csv converts without a screen: give --fields too"},
  };
  for (const auto& c : cases) {
    tmux::PlainRun r = RunIn(c.args);
    std::string where = "'" + c.args[0] + "' ...";
    EXPECT_EQ(r.status, 64) << where << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.problem) << where;
    EXPECT_NE(r.err.find("\nUsage: karvelo [TABLE]\n"), std::string::npos) << where << "\n" << r.err;
    EXPECT_NE(r.err.find("karvelo --help"), std::string::npos) << where;
    EXPECT_EQ(r.out, "") << where;
  }
  EXPECT_EQ(File("DEFAULT.REC"), "");
  EXPECT_EQ(File("DEFAULT.CSV"), "");
}

// The short usage after a usage error names every option there is.
TEST_F(CommandLine, ShortUsageListsEveryOption) {
  tmux::PlainRun r = RunIn({"--bogus"});
  ASSERT_EQ(r.status, 64);
  const std::string usage = r.err.substr(r.err.find('\n'));
  for (const Option& o : Options()) {
    std::string shown = std::string(o.name) + (o.value ? std::string("=") + o.value : "");
    EXPECT_NE(usage.find(shown), std::string::npos) << shown << " is not in\n" << usage;
    if (o.shortName) {
      EXPECT_NE(usage.find(o.shortName), std::string::npos) << o.shortName << " is not in\n" << usage;
    }
  }
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// In a terminal a usage error never takes the screen over: no title, the
// terminal's modes as they were.
TEST_F(CommandLine, UsageErrorInATerminalLeavesTheScreenAlone) {
  dbf::WriteTable(dir_ + "/people.dbf", People());
  tmux::Pane pane;
  ASSERT_TRUE(tmux::Start(pane, dir_,
                          "stty -g > stty.before; " + tmux::Quote(KARVELO_BINARY) +
                              " people other 2> stderr.txt; s=$?; stty -g > stty.after; echo \"exit=$s\" > exitcode"));
  EXPECT_EQ(tmux::WaitForExit(pane), 64) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::SttySame(dir_));
  EXPECT_EQ(tmux::CaptureText(pane).find("KARVELO"), std::string::npos) << tmux::CaptureText(pane);
  EXPECT_EQ(File("stderr.txt").rfind("karvelo: more than one table given: other\n", 0), 0u) << File("stderr.txt");
}

TEST_F(CommandLine, DoubleDashEndsTheOptions) {
  dbf::WriteTable(dir_ + "/-people.dbf", People());
  tmux::PlainRun r = RunIn({"--fields=NAME", "--output=-", "--", "-people"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "@TEMPLATE{\r\n<NAME>}\r\n\r\n@DATA\r\n\r\nAnn\r\n\r\n");
  // After "--" an option's name is a table name too, and a second "--" a
  // second table.
  r = RunIn({"--list-fields", "--", "--force"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Failure to open --force.DBF"), std::string::npos) << r.err;
  r = RunIn({"--list-fields", "--", "-people", "--"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err.rfind("karvelo: more than one table given: --\n", 0), 0u) << r.err;

  // The full-screen program opens it as well.
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "-- -people"));
  ASSERT_TRUE(tmux::WaitForText(pane, "CITY       Character")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0);
}

TEST_F(CommandLine, HelpAndVersionAndHelpOnOneScreen) {
  tmux::PlainRun help = RunIn({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: karvelo [TABLE]\n", 0), 0u) << help.out;
  for (const char* option : {"--fields=LIST", "--output=FILE", "--force", "--list-fields", "-h, --help", "--version"})
    EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  // One screen: at most 24 lines (the 25th holds the shell's prompt) of at
  // most 80 columns.
  std::istringstream lines(help.out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_LE(count, 24);

  tmux::PlainRun h = RunIn({"-h"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, help.out);
  tmux::PlainRun version = RunIn({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("karvelo ") + KARVELO_VERSION + "\n");

  // Into a full disk: the write error, as batch use reports one.
  for (const auto& [option, where] : {std::pair{"--help", "ShowHelp"}, std::pair{"--version", "ShowVersion"}}) {
    tmux::PlainRun full = tmux::RunPlain({"sh", "-c", tmux::Quote(KARVELO_BINARY) + " " + option + " >/dev/full"});
    EXPECT_EQ(full.status, 101) << option;
    EXPECT_EQ(full.err, std::string("Runtime error 101 at ") + where + ".\nstandard output: No space left on device\n");
  }
}

}  // namespace
