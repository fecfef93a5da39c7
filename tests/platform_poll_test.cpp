// Poll with a real clock: keys looked at every frame time, the clock itself
// read only now and then while Poll comes many times a millisecond.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_internal.h"
#include "platform/pc.h"

namespace {

uint64_t g_now = 0;
int g_clockReads = 0;
std::vector<uint64_t> g_inputPolls;  // the clock at each key poll

class PlatformPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    g_now = 1000;
    g_clockReads = 0;
    g_inputPolls.clear();
    plat::Backend b = plat::HeadlessBackend();
    b.pollInput = [](bool) { g_inputPolls.push_back(g_now); };
    b.nowMs = [] {
      ++g_clockReads;
      return g_now;
    };
    plat::SetBackend(b);
  }
  void TearDown() override { plat::HeadlessReset(); }
};

TEST_F(PlatformPoll, ManyCallsAMillisecondReadTheClockRarely) {
  for (int i = 0; i < 100000; ++i) plat::Poll();
  EXPECT_LT(g_clockReads, 500);
  EXPECT_EQ(g_inputPolls, std::vector<uint64_t>{1000});
  // Time moves on: keys are looked at again within one stride of calls.
  g_now += 30;
  int calls = 0;
  while (g_inputPolls.size() < 2 && calls < 1000) {
    plat::Poll();
    ++calls;
  }
  EXPECT_EQ(g_inputPolls.size(), 2u);
  EXPECT_LE(calls, 256);
}

TEST_F(PlatformPoll, SlowCallersHaveKeysLookedAtEveryFrameTime) {
  for (int i = 0; i < 300; ++i) {
    plat::Poll();
    g_now += 1;
  }
  ASSERT_GE(g_inputPolls.size(), 9u);
  for (size_t k = 1; k < g_inputPolls.size(); ++k) {
    EXPECT_GE(g_inputPolls[k] - g_inputPolls[k - 1], 30u);
    EXPECT_LE(g_inputPolls[k] - g_inputPolls[k - 1], 33u);
  }
}

}  // namespace
