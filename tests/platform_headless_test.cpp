// The headless backend's key script and virtual clock, and the ends of a
// run: Ctrl+Break, signals, running out of keys.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "tests/exit_code_of.h"

namespace {

std::string g_steps;
void StepA() { g_steps += "A"; }
void StepB() { g_steps += "B"; }
void StepC() { g_steps += "C"; }

class PlatformHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    g_steps.clear();
  }
};

using testexit::ExitCodeOf;

TEST_F(PlatformHeadless, KeysComeWhenTheVirtualClockReachesThem) {
  plat::ScriptKeys({plat::Key('a'), {0x011B, 500}, plat::Scan(0x48)});
  EXPECT_EQ(plat::KeysLeft(), 3u);
  EXPECT_TRUE(plat::KeyWaiting());
  EXPECT_EQ(plat::ReadKeystroke(), 'a');
  // Nothing due: each empty poll lets a little virtual time pass.
  EXPECT_FALSE(plat::KeyWaiting());
  uint64_t afterPoll = plat::NowMs();
  EXPECT_GT(afterPoll, 0u);
  EXPECT_LT(afterPoll, 500u);
  // A blocking read waits exactly until the next key.
  EXPECT_EQ(plat::ReadKeystroke(), 0x011B);
  EXPECT_EQ(plat::NowMs(), 500u);
  // Keys with no time are due at once, the extended key as 0 + scan code.
  EXPECT_EQ(plat::ReadKeystroke(), 0x4800);
  EXPECT_EQ(plat::KeysLeft(), 0u);
}

TEST_F(PlatformHeadless, PollingForALaterKeyReachesIt) {
  plat::ScriptKeys({{'x', 200}});
  int polls = 0;
  while (!plat::KeyWaiting()) ++polls;
  EXPECT_GT(polls, 10);
  EXPECT_GE(plat::NowMs(), 200u);
  EXPECT_EQ(plat::KeysLeft(), 1u);  // waiting in the buffer, not yet read
  plat::DiscardKeystrokes();
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_FALSE(plat::KeyWaiting());
}

TEST_F(PlatformHeadless, ScriptTextAndAdvanceClock) {
  plat::ScriptText("Hi\r");
  EXPECT_EQ(plat::ReadKeystroke(), 'H');
  EXPECT_EQ(plat::ReadKeystroke(), 'i');
  EXPECT_EQ(plat::ReadKeystroke(), 13);
  plat::AdvanceClock(10000);
  EXPECT_EQ(plat::NowMs(), 10000u);
  EXPECT_EQ(plat::TickCount(), 182u);  // 18.2 ticks a second
  plat::AdvanceClock(54);
  EXPECT_EQ(plat::TickCount(), 182u);
  plat::AdvanceClock(1);
  EXPECT_EQ(plat::TickCount(), 183u);
}

TEST_F(PlatformHeadless, RunningOutOfKeysFailsAtOnce) {
  // A blocking read with nothing left.
  plat::ScriptKeys({plat::Key('a')});
  plat::ReadKeystroke();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([] { plat::ReadKeystroke(); }), -2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("headless: out of scripted keys"), std::string::npos);
  // Ten virtual minutes of empty polls (time moved on by the test does not
  // count).
  plat::AdvanceClock(60000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([] {
              for (;;) plat::KeyWaiting();
            }),
            -2);
  testing::internal::GetCapturedStderr();
  EXPECT_GE(plat::NowMs(), 11u * 60 * 1000);
  EXPECT_LT(plat::NowMs(), 11u * 60 * 1000 + 100);
}

TEST_F(PlatformHeadless, DelayShowsTheScreenAndMovesTheClock) {
  static std::vector<std::pair<unsigned, uint64_t>> seen;
  seen.clear();
  plat::SetDelayObserver([](unsigned ms) { seen.push_back({ms, plat::NowMs()}); });
  plat::DelayMs(20);
  plat::DelayMs(7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<unsigned, uint64_t>{20, 20}));
  EXPECT_EQ(seen[1], (std::pair<unsigned, uint64_t>{7, 27}));
  plat::HeadlessReset();  // the observer goes too
  plat::DelayMs(5);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PlatformHeadless, CtrlBreakAtTheNextKeyRead) {
  // Keys typed before Ctrl+Break are read first; the exit steps run last
  // registered first and "^C" is written at the cursor.
  plat::AddExitStep(StepA);
  plat::AddExitStep(StepB);
  plat::AddExitStep(StepC);
  plat::ScriptKeys({plat::Key('a'), {plat::kCtrlBreak, 0}, plat::Key('b')});
  plat::Write("Name: ");
  EXPECT_EQ(plat::ReadKeystroke(), 'a');
  EXPECT_EQ(ExitCodeOf([] { plat::ReadKeystroke(); }), 255);
  EXPECT_EQ(g_steps, "CBA");
  EXPECT_EQ(plat::ScreenRow(1), "Name: ^C");
  EXPECT_EQ(plat::WhereX(), 1);
  EXPECT_EQ(plat::WhereY(), 2);
  EXPECT_EQ(plat::KeysLeft(), 1u);  // 'b' was never typed
}

TEST_F(PlatformHeadless, CtrlBreakDiscardsWaitingKeysAndIsSeenByEveryCheck) {
  struct Case {
    const char* name;
    void (*check)();
  };
  const Case cases[] = {
      {"Poll", [] { plat::Poll(); }},
      {"KeyWaiting", [] { plat::KeyWaiting(); }},
      {"ReadKeystroke", [] { plat::ReadKeystroke(); }},
      {"DelayMs", [] { plat::DelayMs(1); }},
      {"Write", [] { plat::Write("x"); }},
  };
  for (const Case& c : cases) {
    plat::HeadlessReset();
    g_steps.clear();
    plat::AddExitStep(StepA);
    plat::PushKeystroke('q');
    plat::NoteBreak();
    EXPECT_EQ(ExitCodeOf(c.check), 255) << c.name;
    EXPECT_EQ(plat::KeysLeft(), 0u) << c.name;
    EXPECT_EQ(plat::ScreenRow(1), "^C") << c.name;
    EXPECT_EQ(g_steps, "A") << c.name;
  }
}

TEST_F(PlatformHeadless, ScriptedCtrlBreakDuringLongWork) {
  // Long work polls without waiting for keys; Ctrl+Break ends it once due.
  plat::ScriptKeys({{plat::kCtrlBreak, 3000}});
  for (int i = 0; i < 100; ++i) plat::Poll();
  EXPECT_EQ(plat::KeysLeft(), 1u);
  plat::AdvanceClock(3000);
  EXPECT_EQ(ExitCodeOf([] { plat::Poll(); }), 255);
  EXPECT_EQ(plat::ScreenRow(1), "^C");
}

}  // namespace
