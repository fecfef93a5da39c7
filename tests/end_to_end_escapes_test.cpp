// Text from a file never reaches the terminal raw: a field name, a .cpg
// file's line and a file name holding ESC, BEL and CR go through every
// report and message of the real program, and none of those bytes comes out
// on standard output or standard error; each is shown as \xHH. Merge data
// itself keeps its bytes.
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// A sequence that retitles the window, then a carriage return.
const std::string kHostile = "\x1b]2;X\x07\r";
const std::string kShown = "\\x1B]2;X\\x07\\x0D";

class TerminalEscapes : public tmux::EndToEndTest {
 protected:
  TerminalEscapes() : EndToEndTest("e2e-escapes") {}
  tmux::PlainRun RunIn(const std::vector<std::string>& args) {
    std::string cmd = "cd " + tmux::Quote(dir_) + " && exec " + tmux::Quote(KARVELO_BINARY);
    for (const std::string& a : args) cmd += " " + tmux::Quote(a);
    return tmux::RunPlain({"sh", "-c", cmd});
  }
  void Put(const std::string& name, const std::string& bytes) { std::ofstream(dir_ + "/" + name) << bytes; }
};

// A table whose field is named with the hostile bytes; its one value holds
// a carriage return, which --check reports by the field's name.
dbf::Table HostileField(char type = 'C') {
  dbf::Table t;
  t.fields = {{"A" + kHostile, type, 8, 0}, {"NAME", 'C', 8, 0}};
  t.records = {{{"x\ry", "Ann"}}};
  return t;
}

::testing::AssertionResult NoControlBytes(const std::string& where, const std::string& text) {
  for (char c : {'\x1b', '\x07', '\r'})
    if (text.find(c) != std::string::npos)
      return ::testing::AssertionFailure() << where << " holds byte " << int(c) << ": " << tmux::Quote(text);
  return ::testing::AssertionSuccess();
}

TEST_F(TerminalEscapes, NoReportOrMessageCarriesAControlByteFromAFile) {
  dbf::WriteTable(dir_ + "/field.dbf", HostileField());
  Put("field.cpg", kHostile + "\n");
  dbf::WriteTable(dir_ + "/badtype.dbf", HostileField('\x1b'));
  const std::string named = "zz" + kHostile;  // a file name
  dbf::WriteTable(dir_ + "/" + named + ".dbf", HostileField());
  Put("not" + kHostile + ".dbf", "not a table\n");
  Put(named + ".rec", "someone's file\r\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool named = true;  // the message names what holds the bytes (escaped)
  } cases[] = {
      {"field list", {"--list-fields", "field"}},
      {"check: field name, .cpg line", {"--check", "field"}},
      // A .cpg line with control bytes is no code page name: never quoted.
      {"code page note", {"--fields=NAME", "--output=out.rec", "--codepage=auto", "field"}, false},
      {"bad field type", {"--fields=NAME", "badtype"}},
      {"check of a bad field type", {"--check", "badtype"}},
      {"table named", {"--check", named}},
      {"table missing", {"--fields=NAME", "no" + kHostile}},
      {"check of a table missing", {"--check", "no" + kHostile}},
      {"not a table", {"--fields=NAME", "not" + kHostile + ".dbf"}},
      {"output exists", {"--fields=NAME", "--output=" + named + ".rec", named}},
      {"output cannot be made", {"--fields=NAME", "--output=nodir/" + named, "field"}},
      {"no such field", {"--fields=N" + kHostile, "field"}},
      {"second table", {"--check", "field", named}},
      {"unknown option", {"--" + kHostile}},
      {"unknown code page", {"--codepage=" + kHostile, "--check", "field"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmux::PlainRun r = RunIn(c.args);
    EXPECT_TRUE(NoControlBytes("standard output", r.out));
    EXPECT_TRUE(NoControlBytes("standard error", r.err));
    if (c.named) {
      EXPECT_NE((r.out + r.err).find("\\x1B"), std::string::npos) << r.out << r.err;
    }
  }
  // Merge data to standard output keeps the bytes of the value.
  tmux::PlainRun data = RunIn({"--fields=A" + kHostile, "--output=-", "field"});
  EXPECT_EQ(data.status, 0) << data.err;
  EXPECT_NE(data.out.find("x\ry"), std::string::npos);
}

// The interactive program's closing line for a table that is not there.
TEST_F(TerminalEscapes, MissingTableInTheTerminalIsNamedEscaped) {
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, tmux::Quote("zz" + kHostile)));
  EXPECT_EQ(tmux::WaitForExit(pane), 2) << tmux::CaptureText(pane);
  std::string err = tmux::ProgramStderr(pane);
  EXPECT_TRUE(NoControlBytes("standard error", err));
  EXPECT_EQ(err, "KARVELO: table zz" + kShown + ".DBF not found\n");
}

}  // namespace
