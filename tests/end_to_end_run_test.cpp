// Whole runs of the real program in a real terminal emulator, as a person
// does them: the pick list, the field list, the conversion and the viewer.
#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Each test writes its tables into dir_, the directory supplied by the base fixture, starts the
// program there and drives it by keys. A key is sent only after a wait has seen the text of the
// screen it is meant for; sent earlier, it could reach the wrong screen.
class EndToEndRun : public tmux::EndToEndTest {
 protected:
  EndToEndRun() : EndToEndTest("e2e-run") {}
};

// A table whose fields are named after it, so the field list shows which
// table was opened.
dbf::Table NamedTable(const std::string& prefix, int records) {
  dbf::Table t;
  t.fields = {{prefix + "NAME", 'C', 10, 0}, {prefix + "NUM", 'N', 4, 0}};
  // Records count from 1, so prefix "CU" with 30 records runs from {"CU1", "1"} to {"CU30", "30"}.
  // A test can look for the last one to tell that the whole table was converted.
  for (int r = 1; r <= records; ++r) t.records.push_back({{prefix + std::to_string(r), std::to_string(r)}});
  return t;
}

// A table of `records` copies of one record, large enough that its
// conversion stays on screen for a while; written as a stream.
void WriteBigTable(const std::string& path, uint32_t records) {
  // The one-record image supplies both parts of the big file: its first `header` bytes are the
  // header, and the `length` bytes after them are the record to repeat.
  std::vector<uint8_t> one = dbf::Build(dbf::Generated(4, 1));
  dbf::Table table = dbf::Generated(4, 1);
  size_t header = dbf::HeaderLength(table), length = dbf::RecordLength(table);
  // The DBF header keeps the record count as a 32-bit number at offset 4. It must be patched
  // before the header is written, or the file would still claim a single record.
  dbf::PutU32(one, 4, records);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(one.data()), std::streamsize(header));
  std::string block;
  for (int i = 0; i < 4096; ++i) block.append(reinterpret_cast<const char*>(one.data() + header), length);
  // Writes whole blocks of 4096 records, then the rest: 20000 records make four full blocks and a
  // last one of 3616.
  for (uint32_t done = 0; done < records; done += 4096) {
    uint32_t n = std::min<uint32_t>(4096, records - done);
    out.write(block.data(), std::streamsize(n * length));
  }
  // 0x1A is the end-of-file mark that follows the last DBF record.
  out.put('\x1a');
}

TEST_F(EndToEndRun, PickListDownAndEnterOpensTheSecondTable) {
  dbf::WriteTable(dir_ + "/ALPHA.DBF", NamedTable("AL", 2));
  dbf::WriteTable(dir_ + "/BETA.DBF", NamedTable("BE", 2));
  dbf::WriteTable(dir_ + "/GAMMA.DBF", NamedTable("GA", 2));
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, ""));
  ASSERT_TRUE(tmux::WaitForText(pane, "GAMMA.DBF")) << tmux::CaptureText(pane);
  EXPECT_TRUE(tmux::WaitForText(pane, " Databases ")) << tmux::CaptureText(pane);
  std::string list = tmux::CaptureText(pane);
  size_t alpha = list.find("ALPHA.DBF"), beta = list.find("BETA.DBF"), gamma = list.find("GAMMA.DBF");
  // Only the last name needs this check. A missing ALPHA or BETA gives npos, which fails its "less
  // than" below, but a missing GAMMA would let beta < gamma pass.
  ASSERT_NE(gamma, std::string::npos) << list;
  EXPECT_LT(alpha, beta);
  EXPECT_LT(beta, gamma);
  tmux::SendKeys(pane, {"Down"});
  tmux::SendKeys(pane, {"Enter"});
  // The field list pads names to 11 columns, so BENUM is followed by six spaces and BENAME by
  // five.
  ASSERT_TRUE(tmux::WaitForText(pane, "BENUM      Numeric")) << tmux::CaptureText(pane);
  std::string fields = tmux::CaptureText(pane);
  EXPECT_NE(fields.find("Fields to choose from"), std::string::npos) << fields;
  EXPECT_NE(fields.find("BENAME     Character"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("ALNAME"), std::string::npos) << fields;
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0);
  EXPECT_EQ(tmux::ProgramStderr(pane), "");
}

TEST_F(EndToEndRun, PickListShowsLongAndUtf8NamesWhole) {
  dbf::WriteTable(dir_ + "/customers-2023.dbf", NamedTable("C3", 1));
  dbf::WriteTable(dir_ + "/customers-2024.dbf", NamedTable("C4", 1));
  // The literal is split after \xA9 because a hex escape takes every hex digit that follows, and
  // the "e" of "es" is one.
  dbf::WriteTable(dir_ + "/donn\xC3\xA9" "es.dbf", NamedTable("DO", 1));
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, ""));
  ASSERT_TRUE(tmux::WaitForText(pane, "donn\xC3\xA9" "es.dbf")) << tmux::CaptureText(pane);
  // Rows 6 to 8 from column 2 (the title screen's text stands to the right).
  std::vector<std::string> rows = tmux::Capture(pane);
  // Each entry is padded to 19 characters, not bytes: 18 plus one space for the customers files,
  // 11 plus eight for the third, whose accented letter takes two bytes.
  const std::string listed[] = {"customers-2023.dbf ", "customers-2024.dbf ", "donn\xC3\xA9" "es.dbf        "};
  // rfind(x, 0) == 0 tests for a prefix, so whatever stands to the right of the closing block
  // character is ignored.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(rows[size_t(5 + i)].rfind(" \xE2\x96\x88 " + listed[i] + "\xE2\x96\x88", 0), 0u) << rows[size_t(5 + i)];
  tmux::SendKeys(pane, {"Down"});
  tmux::SendKeys(pane, {"Down"});
  tmux::SendKeys(pane, {"Enter"});
  // The entry chosen is the file of that name on disk.
  ASSERT_TRUE(tmux::WaitForText(pane, "DONUM      Numeric")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0);
  EXPECT_EQ(tmux::ProgramStderr(pane), "");
}

TEST_F(EndToEndRun, TagConvertAndPageThroughTheResult) {
  dbf::WriteTable(dir_ + "/customer.dbf", NamedTable("CU", 30));
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer"));
  ASSERT_TRUE(tmux::WaitForText(pane, "CUNUM      Numeric")) << tmux::CaptureText(pane);
  // Tag the second field, then the first: the template follows that order.
  tmux::SendKeys(pane, {"Down"});
  tmux::SendKeys(pane, {"Space"});
  tmux::SendKeys(pane, {"Up"});
  tmux::SendKeys(pane, {"Space"});
  tmux::SendKeys(pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(pane, "Do you wish to view the DEFAULT.REC file just created Y/N ?"))
      << tmux::CaptureText(pane);
  tmux::SendText(pane, "y");
  ASSERT_TRUE(tmux::WaitForText(pane, "Press any key to continue, ESC = Exit")) << tmux::CaptureText(pane);
  std::vector<std::string> rows = tmux::Capture(pane);
  EXPECT_EQ(rows[0], "@TEMPLATE{");
  EXPECT_EQ(rows[1], "<CUNUM>\\");
  EXPECT_EQ(rows[2], "<CUNAME>}");
  EXPECT_EQ(rows[4], "@DATA");
  EXPECT_EQ(rows[24], "Press any key to continue, ESC = Exit");
  tmux::SendText(pane, " ");
  // Both pages end with the same prompt. Without first waiting for the template to go, the next
  // wait could match the prompt of the old page.
  ASSERT_TRUE(tmux::WaitForTextGone(pane, "@TEMPLATE{")) << tmux::CaptureText(pane);
  ASSERT_TRUE(tmux::WaitForText(pane, "Press any key to continue, ESC = Exit")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  std::string merge = File("DEFAULT.REC");
  EXPECT_EQ(merge.rfind("@TEMPLATE{\r\n<CUNUM>\\\r\n<CUNAME>}\r\n\r\n@DATA\r\n", 0), 0u) << merge;
  EXPECT_NE(merge.find("CU30"), std::string::npos);
  EXPECT_EQ(tmux::ProgramStderr(pane), "");
}

TEST_F(EndToEndRun, AShortResultStaysOnScreenUntilAKey) {
  // One field of the sample table: 15 lines, less than a page.
  std::ifstream in(std::string(KARVELO_SOURCE_DIR) + "/examples/phones.dbf", std::ios::binary);
  // The temporary stream is closed at the end of this statement, so the copy is complete before
  // the program starts.
  std::ofstream(dir_ + "/phones.dbf", std::ios::binary) << in.rdbuf();
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "phones"));
  ASSERT_TRUE(tmux::WaitForText(pane, "PHONE      Character")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(pane, "Y/N ?")) << tmux::CaptureText(pane);
  tmux::SendText(pane, "y");
  ASSERT_TRUE(tmux::WaitForText(pane, "Press any key to continue, ESC = Exit")) << tmux::CaptureText(pane);
  std::vector<std::string> rows = tmux::Capture(pane);
  std::string merge = File("DEFAULT.REC"), shown;
  // Captured rows carry no line ends, so CR LF is put back to compare the screen with the file
  // byte for byte. A file of more than 15 lines would fail too.
  for (int r = 0; r < 15; ++r) shown += rows[size_t(r)] + "\r\n";
  EXPECT_EQ(shown, merge);
  EXPECT_EQ(rows[13], "Elena Petrov");
  EXPECT_EQ(rows[24], "Press any key to continue, ESC = Exit");
  tmux::SendText(pane, "x");
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  EXPECT_EQ(tmux::ProgramStderr(pane), "");
}

TEST_F(EndToEndRun, RuntimeErrorLineStaysVisibleAfterTheEnd) {
  // DEFAULT.REC grows past the file size limit: a write fails as on a full
  // disk, before the viewer is offered.
  WriteBigTable(dir_ + "/big.dbf", 20000);
  tmux::Pane pane;
  // The limit holds for what this shell starts, not for the table, which the test itself has
  // already written. Going past it raises SIGXFSZ; write returns "File too large" only if that
  // signal is caught or ignored. Stderr goes to a file, so the report found in the pane did not
  // come through it.
  ASSERT_TRUE(tmux::Start(pane, dir_, "ulimit -f 100; " + tmux::Quote(KARVELO_BINARY) +
                                          " big 2> stderr.txt; echo \"exit=$?\" > exitcode"));
  ASSERT_TRUE(tmux::WaitForText(pane, "F4         Logical")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Enter"});
  EXPECT_EQ(tmux::WaitForExit(pane), 101) << tmux::CaptureText(pane);
  std::string text = tmux::CaptureText(pane);
  EXPECT_NE(text.find("Runtime error 101 at WriteMergeFile.\nDEFAULT.REC: File too large"), std::string::npos) << text;
  // First and last match at the same place means the report is shown just once.
  EXPECT_EQ(text.find("Runtime error 101 at"), text.rfind("Runtime error 101 at")) << text;
  EXPECT_EQ(text.find("Y/N ?"), std::string::npos) << text;
  EXPECT_EQ(File("DEFAULT.REC"), "");
  // Each line of the report clears the rest of its row: nothing of the JOB
  // PROGRESS box it is written over stays after it.
  int seen = 0;
  for (const std::string& row : tmux::Capture(pane)) {
    for (const std::string line : {"Runtime error 101 at WriteMergeFile.", "DEFAULT.REC: File too large"}) {
      size_t at = row.find(line);
      if (at == std::string::npos) continue;
      ++seen;
      EXPECT_EQ(row.substr(at), line) << text;
    }
  }
  // Without this count the loop would pass even if neither line were found.
  EXPECT_EQ(seen, 2) << text;
}

TEST_F(EndToEndRun, ProgressWindowDuringALargeConversionThenASignalOrCtrlC) {
  WriteBigTable(dir_ + "/big.dbf", 3000000);
  const struct {
    int sig;  // 0: Ctrl+C typed
    // The shell reports 128 plus the signal number for a program killed by a signal: 128 + 15 =
    // 143, 128 + 1 = 129. Ctrl+C is expected to give 255 instead.
    int shellStatus;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {0, 255}};
  for (const auto& c : cases) {
    tmux::Pane pane;
    // The status is saved in s at once, because the second stty would overwrite $?. The exit code
    // is written last, when stty.after is already complete.
    ASSERT_TRUE(tmux::Start(pane, dir_, "stty -g > stty.before; " + tmux::Quote(KARVELO_BINARY) +
                                            " big; s=$?; stty -g > stty.after; echo \"exit=$s\" > exitcode"));
    ASSERT_TRUE(tmux::WaitForText(pane, "F4         Logical")) << tmux::CaptureText(pane);
    tmux::SendKeys(pane, {"Space"});
    tmux::SendKeys(pane, {"Enter"});
    // The signal or key must arrive while the conversion runs; the 3000000 records keep it busy
    // long enough.
    ASSERT_TRUE(tmux::WaitForText(pane, "JOB PROGRESS")) << tmux::CaptureText(pane);
    if (c.sig == 0) {
      tmux::SendKeys(pane, {"C-c"});
    } else {
      int pid = tmux::ProgramPid(pane);
      // kill with pid 0 would signal the test's own process group, and with -1 every process it
      // may reach.
      ASSERT_GT(pid, 0);
      ASSERT_EQ(kill(pid, c.sig), 0);
    }
    EXPECT_EQ(tmux::WaitForExit(pane), c.shellStatus) << tmux::CaptureText(pane);
    if (c.sig == 0) {
      EXPECT_NE(tmux::CaptureText(pane).find("^C"), std::string::npos) << tmux::CaptureText(pane);
    }
    std::ifstream before(dir_ + "/stty.before"), after(dir_ + "/stty.after");
    std::string a, b;
    std::getline(before, a);
    std::getline(after, b);
    // The terminal settings must be the same after the program as before it, however it was ended.
    EXPECT_EQ(a, b) << c.sig;
    // The cases share one directory, so an exit code or merge file left here could be taken for
    // the next case's.
    std::remove((dir_ + "/exitcode").c_str());
    std::remove((dir_ + "/DEFAULT.REC").c_str());
  }
}

}  // namespace
