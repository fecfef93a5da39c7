#pragma once
// Shared set-up of the table tests: a fresh platform and table layer, a
// scratch folder as the current directory, and the catching of halts.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/country.h"
#include "runtime/errors.h"
#include "screen/activity.h"
#include "table/decode.h"
#include "table/fields.h"
#include "table/navigation.h"
#include "table/real48.h"
#include "table/use.h"
#include "table/workarea.h"
#include "tests/dbf_fixture.h"
#include "tests/exit_code_of.h"

namespace tabletest {

// The context text of the halt box on screen: the rows between the
// "Error # " row and the row of dashes, joined (a long context wraps).
inline std::string HaltContext() {
  const std::string dashes(80, '-');
  int first = 1, last = 0;
  for (int r = 1; r <= plat::kRows; ++r) {
    std::string row = plat::ScreenRowRaw(r);
    if (row.rfind("Error # ", 0) == 0) first = r + 1;
    if (row == dashes) {
      last = r - 1;
      break;
    }
  }
  std::string text;
  for (int r = first; r <= last; ++r) text += plat::ScreenRowRaw(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A context as the halt screen's rows hold it: each line end of the table
// part's own (LF then CR) starts the next 80-column row.
inline std::string AsRows(const std::string& context) {
  std::string rows;
  size_t from = 0;
  for (size_t at; (at = context.find("\n\r", from)) != std::string::npos; from = at + 2) {
    rows += context.substr(from, at - from);
    rows.resize((rows.size() + plat::kCols - 1) / plat::kCols * plat::kCols, ' ');
  }
  return rows + context.substr(from);
}

struct Halt {
  bool halted = false;
  int exitCode = 0;
  uint16_t errorCode = 0;
  std::string context;
};

template <class F>
Halt CatchHalt(F&& f) {
  Halt h;
  const int code = testexit::ExitCodeOf(std::forward<F>(f));
  if (code != testexit::kNoExit) {
    h.halted = true;
    h.exitCode = code;
    h.errorCode = ErrorCode;
    h.context = HaltContext();
  }
  return h;
}

// Expects f to end the program with `code` and exactly this context.
#define EXPECT_HALT(want_code, want_context, ...)                              \
  do {                                                                        \
    ::tabletest::Halt halt_ = ::tabletest::CatchHalt([&] { __VA_ARGS__; });   \
    EXPECT_TRUE(halt_.halted) << "no halt";                                   \
    EXPECT_EQ(halt_.errorCode, (want_code));                                  \
    EXPECT_EQ(halt_.exitCode, (want_code) & 0xFF);                            \
    EXPECT_EQ(halt_.context, (want_context));                                 \
  } while (0)

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    InitErrors();
    ApplyCountryCode(0);
    InitActivity();
    ASSERT_EQ(plat::GetCurDir(&home_), 0);
    dir_ = dbf::ScratchDir("t");  // short, so most halt contexts fit one row
    ASSERT_EQ(plat::ChDir(dir_), 0);
  }
  void TearDown() override {
    CatchHalt([this] { CloseAll(areas); });
    plat::ChDir(home_);
    dbf::RemoveTree(dir_);
  }

  // A table file in the scratch folder; returns its name as given.
  std::string Write(const std::string& name, const dbf::Table& t) {
    dbf::WriteTable(dir_ + "/" + name, t);
    return name;
  }
  // The path USE keeps for a name of the scratch folder.
  std::string PathOf(const std::string& name) const { return plat::FullPath(dir_ + "/" + name); }
  // The table of the current slot.
  WorkArea& Area() { return *areas.Current(); }
  // Every slot empty again, slot 1 current, no hooks: as the work areas start.
  void ResetAreas() {
    for (auto& slot : areas.slots) slot.reset();
    areas.current = 1;
    areas.hooks = RecordHooks{};
  }

  WorkAreas areas;
  std::string home_;
  std::string dir_;
};

}  // namespace tabletest
