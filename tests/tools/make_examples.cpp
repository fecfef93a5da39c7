// Writes the sample tables into a folder (examples/ by default):
//   make_examples [FOLDER]
#include <cstdio>
#include <string>

#include "tests/dbf_fixture.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "examples";
  for (const dbf::NamedTable& t : dbf::ExampleTables()) {
    const std::string path = folder + "/" + t.fileName;
    dbf::WriteTable(path, t.table);
    std::printf("%s: %zu records\n", path.c_str(), t.table.records.size());
  }
  return 0;
}
