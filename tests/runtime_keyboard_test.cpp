#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/keyboard.h"
#include "tests/exit_code_of.h"

namespace {

class RuntimeKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    InitKeyboard();
  }
};

TEST_F(RuntimeKeyboard, KeysGiveTheirCodesExtendedKeysTwo) {
  plat::ScriptKeys({plat::Key('a'), plat::Key('\r'), plat::Key(27), plat::Scan(80),
                    plat::Key(static_cast<char>(0x81)), plat::Scan(59), plat::Key(8)});
  const std::vector<uint8_t> expected = {'a', 13, 27, 0, 80, 0x81, 0, 59, 8};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(GetKey(), expected[i]) << "read " << i;
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(RuntimeKeyboard, ScanCodePendingKeepsKeyAvailable) {
  EXPECT_FALSE(KeyAvailable());
  plat::ScriptKeys({plat::Scan(80)});
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);  // the buffer is empty, the scan code is not
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(GetKey(), 80);
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(RuntimeKeyboard, PendingScanCodeComesBeforeTheNextKeystroke) {
  plat::ScriptKeys({plat::Scan(72), plat::Key('x')});
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 72);
  EXPECT_EQ(GetKey(), 'x');
}

TEST_F(RuntimeKeyboard, KeystrokeWithNeitherCodeReadsAsThree) {
  plat::ScriptKeys({plat::Scan(0)});
  EXPECT_EQ(GetKey(), 3);
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(RuntimeKeyboard, InitDropsAPendingScanCode) {
  plat::ScriptKeys({plat::Scan(81), plat::Key('q')});
  EXPECT_EQ(GetKey(), 0);
  InitKeyboard();
  EXPECT_EQ(GetKey(), 'q');
}

TEST_F(RuntimeKeyboard, WaitsForAKeyThatArrivesLater) {
  plat::ScriptKeys({{static_cast<uint16_t>('z'), 500}});
  EXPECT_FALSE(KeyAvailable());
  EXPECT_EQ(GetKey(), 'z');
  EXPECT_GE(plat::NowMs(), 500u);
}

TEST_F(RuntimeKeyboard, CtrlBreakEndsWithCaretCAnd255) {
  plat::ScriptKeys({plat::Key('a'), {plat::kCtrlBreak, 0}});
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(testexit::ExitCodeOf([] { GetKey(); }), 255);
  EXPECT_EQ(plat::ScreenRow(1), "^C");
}

}  // namespace
