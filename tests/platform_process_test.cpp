// Process services: arguments, environment overrides, the exit chain, the
// run time's report, signals from outside, and whole headless runs.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "tests/exit_code_of.h"

namespace {

std::string g_steps;
void StepA() { g_steps += "A"; }
void StepB() { g_steps += "B"; }
// A step that ends the process itself, as a failing shut-down would.
void StepHalting() {
  g_steps += "H";
  plat::Halt(9);
}

class PlatformProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    g_steps.clear();
  }
};

TEST_F(PlatformProcess, ArgumentsAndEnvironment) {
  plat::HeadlessRun run = plat::RunHeadless({"people", "x y"}, [] {
    EXPECT_EQ(plat::ArgCount(), 2);
    EXPECT_EQ(plat::Arg(1), "people");
    EXPECT_EQ(plat::Arg(2), "x y");
    EXPECT_EQ(plat::Arg(0), "");
    EXPECT_EQ(plat::Arg(3), "");
    return 0;
  });
  EXPECT_EQ(run.exitCode, 0);
  plat::SetEnv("KARVELO_TEST_VALUE", "v1");
  EXPECT_EQ(plat::GetEnv("KARVELO_TEST_VALUE"), "v1");
  plat::SetEnv("PATH", "");  // an override hides the real value
  EXPECT_EQ(plat::GetEnv("PATH"), "");
  plat::HeadlessReset();
  EXPECT_EQ(plat::GetEnv("KARVELO_TEST_VALUE"), "");
  EXPECT_EQ(plat::ArgCount(), 0);
  EXPECT_NE(plat::GetEnv("PATH"), "");  // the real environment again
}

TEST_F(PlatformProcess, ExitStepsRunLastFirstAndOnce) {
  plat::AddExitStep(StepA);
  plat::AddExitStep(StepB);
  EXPECT_THROW(plat::Halt(3), plat::ProgramExit);
  EXPECT_EQ(g_steps, "BA");
  EXPECT_EQ(testexit::ExitCodeOf([] { plat::Halt(4); }), 4);
  EXPECT_EQ(g_steps, "BA");  // nothing runs a second time
}

// A scoped step runs in its place on the chain while its object lives, with
// what it binds in, and not at all once the object has ended.
TEST_F(PlatformProcess, ScopedStepsRunWhileTheirObjectLives) {
  plat::AddExitStep(StepA);
  std::string said = "S";
  {
    plat::ScopedExitStep ended([&said] { g_steps += said; });
  }
  plat::ScopedExitStep kept([&said] { g_steps += said; });
  plat::AddExitStep(StepB);
  said = "K";
  EXPECT_THROW(plat::Halt(3), plat::ProgramExit);
  EXPECT_EQ(g_steps, "BKA");
}

TEST_F(PlatformProcess, AStepThatHaltsEndsWithItsCodeAndTheRestStillRun) {
  plat::AddExitStep(StepA);
  plat::AddExitStep(StepHalting);
  plat::AddExitStep(StepB);
  EXPECT_EQ(testexit::ExitCodeOf([] { plat::Halt(1); }), 9);
  EXPECT_EQ(g_steps, "BHA");
}

TEST_F(PlatformProcess, CtrlBreakDuringTheShutDownDoesNotEndTheRunAgain) {
  plat::AddExitStep(StepA);
  plat::AddExitStep([] {
    plat::NoteBreak();
    plat::Write("closing");
    g_steps += "W";
  });
  EXPECT_EQ(testexit::ExitCodeOf([] { plat::Halt(210); }), 210);
  EXPECT_EQ(g_steps, "WA");
  EXPECT_EQ(plat::ScreenRow(1), "closing");
}

TEST_F(PlatformProcess, NormalReturnRunsTheExitStepsAndGivesItsCode) {
  plat::HeadlessRun run = plat::RunHeadless({}, [] {
    plat::AddExitStep(StepA);
    return 7;
  });
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(g_steps, "A");
  EXPECT_EQ(run.stdoutText, "");
}

TEST_F(PlatformProcess, RunErrorReportsOnScreenAndStandardOutput) {
  plat::HeadlessRun run = plat::RunHeadless({}, []() -> int {
    plat::AddExitStep(StepA);
    plat::WriteLn("Writing DEFAULT.REC");
    plat::RunError(101, "WriteMergeFile");
  });
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.stdoutText, "Runtime error 101 at WriteMergeFile.\n");
  EXPECT_EQ(g_steps, "A");
  EXPECT_EQ(plat::ScreenRow(1), "Writing DEFAULT.REC");
  EXPECT_EQ(plat::ScreenRow(2), "Runtime error 101 at WriteMergeFile.");
  EXPECT_EQ(plat::CursorRow(), 3);
  EXPECT_EQ(plat::CursorCol(), 1);
}

TEST_F(PlatformProcess, SignalsFromOutsideShutDownAtTheNextPoll) {
  struct Case {
    const char* name;
    void (*note)();
    void (*poll)();
    int code;
  };
  const Case cases[] = {
      {"SIGTERM at Poll", [] { plat::NoteSignal(SIGTERM); }, [] { plat::Poll(); }, 128 + SIGTERM},
      {"SIGINT at KeyWaiting", [] { plat::NoteSignal(SIGINT); }, [] { plat::KeyWaiting(); }, 128 + SIGINT},
      {"input gone at ReadKeystroke", [] { plat::NoteInputGone(); }, [] { plat::ReadKeystroke(); },
       128 + SIGHUP},
  };
  for (const Case& c : cases) {
    plat::HeadlessReset();
    g_steps.clear();
    plat::AddExitStep(StepA);
    plat::ScriptKeys({plat::Key('k')});
    c.note();
    EXPECT_EQ(g_steps, "") << c.name;  // noting only sets a flag
    EXPECT_EQ(testexit::ExitCodeOf(c.poll), c.code) << c.name;
    EXPECT_EQ(g_steps, "A") << c.name;
    EXPECT_EQ(plat::ScreenRow(1), "") << c.name;  // no "^C" for a signal
  }
}

TEST_F(PlatformProcess, ABackendReRaisesTheSignalAfterTheShutDown) {
  plat::Backend b = plat::HeadlessBackend();
  b.restore = [] { g_steps += "R"; };
  b.raiseSignal = [](int sig) { g_steps += "S" + std::to_string(sig); };
  plat::SetBackend(b);
  plat::AddExitStep(StepA);
  plat::NoteSignal(SIGHUP);
  EXPECT_THROW(plat::Poll(), plat::ProgramExit);
  EXPECT_EQ(g_steps.substr(0, 4), "ARS" + std::to_string(SIGHUP));
}

}  // namespace
