// Writes a benchmark table of N records of a mailing-list layout, streamed so
// that ten million records need no more memory than one. The header comes
// from the test fixture's writer; records are deterministic, about 1% are
// deleted and some values are blank. Some names and a city hold Windows 1252
// letters (one of them, o-slash, has no code page 437 equivalent), and the
// header names code page 1252 (language driver 03h), so recoding has work
// to do and "auto" finds its code page.
//
// Given a MEMOFILE, the table gains a memo field NOTES (version byte 83h)
// and MEMOFILE is written in the dBASE III layout beside it: 512-byte
// blocks, block 0 holding the number of the next free block, each text
// ending with two 1Ah bytes. Every other record has a short text, some of
// them over two lines; the rest have a blank block number.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/dbf_fixture.h"

namespace {

// "\xE7" "o" and the like: a hex escape would swallow a following hex digit.
const char* const kFirst[] = {"Anna",  "Bruno", "Carla", "Dario", "Elena", "Fabio",
                              "Greta", "Hugo",  "Fran\xE7ois", "Ren\xE9" "e", "S\xF8ren"};
const char* const kLast[] = {"Rossi", "Bianchi", "Weber", "Martin", "Garcia",
                             "Smith", "Novak",   "M\xFCller", "Pe\xF1" "a"};
const char* const kStreet[] = {"Via Roma", "High Street", "Rue de la Paix", "Hauptstrasse", "Calle Mayor"};
const char* const kCity[] = {"Milano", "London", "Paris", "Berlin", "Madrid", "Torino", "Leeds", "Z\xFCrich"};
const char* const kMemo[] = {"Prefers letters to calls.", "Met at the fair.\r\nSend the new catalogue.",
                             "Pays by transfer, never by cheque.", "Moved in spring; the old address\r\nstill gets mail.",
                             "Asks for large print."};

constexpr size_t kLanguageDriverAt = 29;
constexpr uint8_t kLanguageDriver1252 = 0x03;
constexpr size_t kMemoBlock = 512;
constexpr char kMemoEnd[] = "\x1A\x1A";

template <size_t N>
const char* Pick(const char* const (&a)[N], unsigned long k) { return a[k % N]; }

dbf::Table Layout(bool memo) {
  dbf::Table t;
  t.fields = {{"NAME", 'C', 30, 0},  {"STREET", 'C', 40, 0}, {"CITY", 'C', 20, 0},
              {"ZIP", 'C', 10, 0},   {"AMOUNT", 'N', 12, 2}, {"QTY", 'N', 8, 0},
              {"BORN", 'D', 8, 0},   {"ACTIVE", 'L', 1, 0},  {"NOTE", 'C', 60, 0}};
  if (memo) {
    t.version = 0x83;
    t.fields.push_back({"NOTES", 'M', 10, 0});
  }
  return t;
}

// The memo file, written block by block beside the table.
class MemoWriter {
 public:
  explicit MemoWriter(std::FILE* f) : f_(f) { std::fwrite(std::string(kMemoBlock, '\0').data(), 1, kMemoBlock, f_); }

  // Appends `text` in whole blocks and returns the number of its first block.
  uint32_t Add(const std::string& text) {
    const uint32_t first = next_;
    std::string data = text + kMemoEnd;
    data.resize((data.size() + kMemoBlock - 1) / kMemoBlock * kMemoBlock, '\0');
    std::fwrite(data.data(), 1, data.size(), f_);
    next_ += static_cast<uint32_t>(data.size() / kMemoBlock);
    return first;
  }

  // Block 0: the next free block, little-endian.
  bool Finish() {
    const uint8_t next[4] = {static_cast<uint8_t>(next_), static_cast<uint8_t>(next_ >> 8),
                             static_cast<uint8_t>(next_ >> 16), static_cast<uint8_t>(next_ >> 24)};
    return std::fseek(f_, 0, SEEK_SET) == 0 && std::fwrite(next, 1, sizeof next, f_) == sizeof next;
  }

 private:
  std::FILE* f_;
  uint32_t next_ = 1;
};

std::FILE* OpenBuffered(const char* path, std::vector<char>& buf) {
  std::FILE* f = std::fopen(path, "wb");
  if (f) std::setvbuf(f, buf.data(), _IOFBF, buf.size());
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_bench_table FILE RECORDS [MEMOFILE]\n");
    return 64;
  }
  const char* path = argv[1];
  const char* memoPath = argc == 4 ? argv[3] : nullptr;
  const unsigned long records = std::strtoul(argv[2], nullptr, 10);
  dbf::Table t = Layout(memoPath != nullptr);
  t.recordCount = static_cast<uint32_t>(records);
  t.endByte = false;
  std::vector<uint8_t> header = dbf::Build(t);  // header only: no records yet
  header[kLanguageDriverAt] = kLanguageDriver1252;

  std::vector<char> buf(1 << 20), memoBuf(1 << 20);
  std::FILE* f = OpenBuffered(path, buf);
  if (!f) { std::perror(path); return 1; }
  std::FILE* mf = memoPath ? OpenBuffered(memoPath, memoBuf) : nullptr;
  if (memoPath && !mf) { std::perror(memoPath); return 1; }
  std::optional<MemoWriter> memo;
  if (mf) memo.emplace(mf);
  std::fwrite(header.data(), 1, header.size(), f);

  std::string rec;
  std::vector<std::string> v(t.fields.size());
  for (unsigned long i = 0; i < records; ++i) {
    const unsigned long h = i * 2654435761UL;
    v[0] = std::string(Pick(kFirst, h >> 3)) + " " + Pick(kLast, h >> 7) + " " + std::to_string(i);
    v[1] = (i % 97 == 5) ? "" : std::string(Pick(kStreet, h >> 11)) + " " + std::to_string(h % 300 + 1);
    v[2] = Pick(kCity, h >> 13);
    v[3] = std::to_string(10000 + h % 89999);
    v[4] = std::to_string(h % 100000) + "." + std::to_string(10 + h % 90);
    v[5] = std::to_string(h % 500);
    v[6] = std::to_string(1930 + h % 80) + "0" + std::to_string(1 + h % 9) + std::to_string(10 + h % 18);
    v[7] = (h & 1) ? "T" : "F";
    v[8] = (i % 13 == 0) ? "" : "Customer since " + std::to_string(1990 + h % 30);
    if (memo) v[9] = (i % 2 == 0) ? std::to_string(memo->Add(Pick(kMemo, h >> 5))) : "";
    rec.assign(1, (i % 100 == 42) ? '*' : ' ');
    for (size_t k = 0; k < t.fields.size(); ++k) rec += dbf::FieldText(t.fields[k], v[k]);
    std::fwrite(rec.data(), 1, rec.size(), f);
  }
  std::fputc(0x1A, f);
  if (std::fclose(f) != 0) { std::perror(path); return 1; }
  if (memo && (!memo->Finish() || std::fclose(mf) != 0)) { std::perror(memoPath); return 1; }
  return 0;
}
