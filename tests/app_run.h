#pragma once
// Whole-program runs for the App tests: a fresh folder as the current
// directory, tables written into it, the program run headless with scripted
// keys, and the files it leaves read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/job.h"
#include "base/text_helpers.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "runtime/country_text.h"
#include "table/workarea.h"
#include "tests/dbf_fixture.h"

namespace apptest {

using plat::Key;
using plat::Scan;
using plat::ScriptedKey;

inline const ScriptedKey kEnter = Key(13);
inline const ScriptedKey kEsc = Key(27);
inline const ScriptedKey kSpace = Key(' ');
// Ctrl+Break is noted as soon as it arrives, so it comes a minute later: once
// the program waits for a key, the clock moves on to it. A run ended by it
// leaves the screen as it was, apart from "^C" at the cursor.
inline const ScriptedKey kBreak = ScriptedKey{plat::kCtrlBreak, 60000};
inline const ScriptedKey kDown = Scan(0x50);
inline const ScriptedKey kHome = Scan(0x47);
inline const ScriptedKey kEnd = Scan(0x4F);

inline std::vector<ScriptedKey> Typed(const std::string& s) {
  std::vector<ScriptedKey> k;
  for (char c : s) k.push_back(Key(c));
  return k;
}
inline std::vector<ScriptedKey> Cat(std::initializer_list<std::vector<ScriptedKey>> parts) {
  std::vector<ScriptedKey> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
inline std::vector<ScriptedKey> Times(int n, ScriptedKey key) {
  return std::vector<ScriptedKey>(static_cast<size_t>(n), key);
}

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// `onWait` before each key read of the run's lists, the tables' and the
// fields': where the tests take their pictures.
inline void OnListKeyWaits(Widgets& widgets, const std::function<void()>& onWait) {
  widgets.pickList.Window().keyWait = onWait;
  widgets.tagList.Window().keyWait = onWait;
}

// The job of the last AppRun::RunKeepingJob: what that run chose and wrote.
inline std::unique_ptr<Job>& KeptJobHolder() {
  static std::unique_ptr<Job> job = std::make_unique<Job>();
  return job;
}
inline Job& KeptJob() { return *KeptJobHolder(); }
// A fresh job in its place; the one kept goes, with everything it held.
inline void ForgetKeptJob() { KeptJobHolder() = std::make_unique<Job>(); }

// The project's own copy of a table from tests/data.
inline std::string DataFile(const std::string& name) {
  return std::string(KARVELO_SOURCE_DIR) + "/tests/data/" + name;
}

class AppRun : public ::testing::Test {
 protected:
  std::string dir;
  std::string oldDir;
  // For a test that opens a table itself.
  WorkAreas areas;
  WorkArea& Area() { return *areas.Current(); }

  void SetUp() override {
    plat::HeadlessReset();
    dir = dbf::ScratchDir("karvelo-app");
    ASSERT_EQ(plat::GetCurDir(&oldDir), 0);
    ASSERT_EQ(plat::ChDir(dir), 0);
  }
  void TearDown() override {
    ForgetKeptJob();
    for (auto& slot : areas.slots) slot.reset();
    plat::ChDir(oldDir);
    dbf::RemoveTree(dir);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Table(const std::string& name, const dbf::Table& t) { dbf::WriteTable(Path(name), t); }
  void CopyData(const std::string& name, const std::string& as) {
    dbf::WriteBytes(Path(as), dbf::ReadBytes(DataFile(name)));
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    dbf::WriteBytes(Path(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  std::string ReadFile(const std::string& name) const { return Bytes(dbf::ReadBytes(Path(name))); }
  // Exactly this name, case included.
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  plat::HeadlessRun Run(const std::vector<std::string>& args, const std::vector<ScriptedKey>& keys) {
    plat::ScriptKeys(keys);
    return plat::RunHeadless(args, KarveloProgram);
  }
  // The same run with a job the test reads afterwards (KeptJob).
  plat::HeadlessRun RunKeepingJob(const std::vector<std::string>& args, const std::vector<ScriptedKey>& keys) {
    ForgetKeptJob();
    plat::ScriptKeys(keys);
    return plat::RunHeadless(args, []() -> int {
      StartUp();
      Widgets widgets;
      RunProgram(KeptJob(), widgets);
    });
  }

  // Rows 1..25 as text, for a failure message.
  static std::string Screen() {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += std::to_string(r) + "|" + plat::ScreenRow(r) + "\n";
    return s;
  }
};

}  // namespace apptest
