// Writes a benchmark table of N records of a mailing-list layout, streamed so
// that ten million records need no more memory than one. The header comes
// from the test fixture's writer; records are deterministic, about 1% are
// deleted and some values are blank.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/dbf_fixture.h"

namespace {

const char* const kFirst[] = {"Anna", "Bruno", "Carla", "Dario", "Elena", "Fabio", "Greta", "Hugo"};
const char* const kLast[] = {"Rossi", "Bianchi", "Weber", "Martin", "Garcia", "Smith", "Novak"};
const char* const kStreet[] = {"Via Roma", "High Street", "Rue de la Paix", "Hauptstrasse", "Calle Mayor"};
const char* const kCity[] = {"Milano", "London", "Paris", "Berlin", "Madrid", "Torino", "Leeds"};

template <size_t N>
const char* Pick(const char* const (&a)[N], unsigned long k) { return a[k % N]; }

dbf::Table Layout() {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 30, 0},  {"STREET", 'C', 40, 0}, {"CITY", 'C', 20, 0},
              {"ZIP", 'C', 10, 0},   {"AMOUNT", 'N', 12, 2}, {"QTY", 'N', 8, 0},
              {"BORN", 'D', 8, 0},   {"ACTIVE", 'L', 1, 0},  {"NOTE", 'C', 60, 0}};
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_table FILE RECORDS\n");
    return 64;
  }
  const std::string path = argv[1];
  const unsigned long records = std::strtoul(argv[2], nullptr, 10);
  dbf::Table t = Layout();
  t.recordCount = static_cast<uint32_t>(records);
  t.endByte = false;
  std::vector<uint8_t> header = dbf::Build(t);  // header only: no records yet

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) { std::perror(path.c_str()); return 1; }
  std::vector<char> buf(1 << 20);
  std::setvbuf(f, buf.data(), _IOFBF, buf.size());
  std::fwrite(header.data(), 1, header.size(), f);

  std::string rec;
  for (unsigned long i = 0; i < records; ++i) {
    const unsigned long h = i * 2654435761UL;
    std::vector<std::string> v(9);
    v[0] = std::string(Pick(kFirst, h >> 3)) + " " + Pick(kLast, h >> 7) + " " + std::to_string(i);
    v[1] = (i % 97 == 5) ? "" : std::string(Pick(kStreet, h >> 11)) + " " + std::to_string(h % 300 + 1);
    v[2] = Pick(kCity, h >> 13);
    v[3] = std::to_string(10000 + h % 89999);
    v[4] = std::to_string(h % 100000) + "." + std::to_string(10 + h % 90);
    v[5] = std::to_string(h % 500);
    v[6] = std::to_string(1930 + h % 80) + "0" + std::to_string(1 + h % 9) + std::to_string(10 + h % 18);
    v[7] = (h & 1) ? "T" : "F";
    v[8] = (i % 13 == 0) ? "" : "Customer since " + std::to_string(1990 + h % 30);
    rec.assign(1, (i % 100 == 42) ? '*' : ' ');
    for (size_t k = 0; k < t.fields.size(); ++k) rec += dbf::FieldText(t.fields[k], v[k]);
    std::fwrite(rec.data(), 1, rec.size(), f);
  }
  std::fputc(0x1A, f);
  if (std::fclose(f) != 0) { std::perror(path.c_str()); return 1; }
  return 0;
}
