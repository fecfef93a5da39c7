// The rename path of the existing-file dialog as a person meets it in a real
// terminal emulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dbf_fixture.h"
#include "tests/tmux_harness.h"

namespace {

class AppEndToEnd : public tmux::EndToEndTest {
 protected:
  AppEndToEnd() : EndToEndTest("e2e-app") {}
};

TEST_F(AppEndToEnd, RenameTheOldFileThenGoOn) {
  dbf::WriteTable(dir_ + "/customer.dbf", dbf::Generated(2, 2));
  dbf::WriteBytes(dir_ + "/DEFAULT.REC", {'o', 'l', 'd', '\r', '\n'});
  tmux::Pane pane;
  ASSERT_TRUE(tmux::StartProgram(pane, dir_, "customer"));
  ASSERT_TRUE(tmux::WaitForText(pane, "<R>ename, <O>verlay, <E>xit")) << tmux::CaptureText(pane);
  tmux::SendText(pane, "r");
  ASSERT_TRUE(tmux::WaitForText(pane, "New filename for DEFAULT.REC")) << tmux::CaptureText(pane);
  std::string text = tmux::CaptureText(pane);
  EXPECT_NE(text.find("Renaming DEFAULT.REC"), std::string::npos) << text;
  EXPECT_NE(text.find(" NOTE "), std::string::npos) << text;
  EXPECT_NE(text.find("RECORD.FILE on SPRINT'S merge menu to"), std::string::npos) << text;
  tmux::SendText(pane, "saved.rec");
  tmux::SendKeys(pane, {"Enter"});
  ASSERT_TRUE(tmux::WaitForText(pane, "Fields to choose from")) << tmux::CaptureText(pane);
  tmux::SendKeys(pane, {"Escape"});
  EXPECT_EQ(tmux::WaitForExit(pane), 0) << tmux::CaptureText(pane);
  EXPECT_EQ(File("SAVED.REC"), "old\r\n");
  EXPECT_EQ(File("DEFAULT.REC"), "");
}

}  // namespace
