#pragma once
// Debian's python3-dbf, an independent writer and reader of dBASE tables
// (scripts/deps.sh installs it), run from the tests.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pydbf {

// Debian's package installs into the system interpreter, which a python3
// earlier on the PATH may not see.
inline std::string Python() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Runs the Python script `script` (a file in dir) with dir as the current
// directory; true when it ended well.
inline bool RunScript(const std::string& dir, const std::string& script) {
  const std::string cmd = "cd '" + dir + "' && " + Python() + " " + script;
  return std::system(cmd.c_str()) == 0;
}

inline constexpr char kMissing[] = "running python3-dbf failed; scripts/deps.sh installs python3-dbf";

}  // namespace pydbf
