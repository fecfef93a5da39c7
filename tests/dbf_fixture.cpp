#include "tests/dbf_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace dbf {

namespace {

bool IsV2(const Table& t) { return t.version == 0x02; }
bool HasContainer(const Table& t) { return t.version >= 0x30 && t.version <= 0x32; }
constexpr size_t kContainerSize = 263;

void PutName(std::vector<uint8_t>& b, size_t at, const std::string& name) {
  for (size_t i = 0; i < name.size() && i < 10; ++i) b[at + i] = static_cast<uint8_t>(name[i]);
  // byte at + 10 (and any after the name) stays NUL
}

}  // namespace

size_t HeaderLength(const Table& t) {
  if (IsV2(t)) return 8 + 32 * 16 + 1;
  return 32 + 32 * t.fields.size() + 1 + (HasContainer(t) ? kContainerSize : 0);
}

size_t RecordLength(const Table& t) {
  size_t n = 1;
  for (const Field& f : t.fields) n += static_cast<size_t>(f.length);
  return n;
}

std::string FieldText(const Field& f, const std::string& value) {
  size_t len = static_cast<size_t>(f.length);
  if (value.size() >= len) return value.substr(0, len);
  std::string pad(len - value.size(), ' ');
  if (f.type == 'N' || f.type == 'M') return pad + value;
  return value + pad;
}

void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v & 0xFF);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

std::vector<std::vector<uint8_t>> FieldOfRecords(const std::vector<uint8_t>& t, const std::string& name) {
  auto u16 = [&](size_t at) { return size_t{t.at(at)} | size_t{t.at(at + 1)} << 8; };
  const size_t headerLength = u16(8), recordLength = u16(10), count = u16(4) | u16(6) << 16;
  size_t offset = 1, length = 0;
  for (size_t p = 32; t.at(p) != 0x0D; p += 32) {
    const char* stored = reinterpret_cast<const char*>(&t[p]);
    if (std::string(stored, strnlen(stored, 11)) == name) {
      length = t.at(p + 16);
      break;
    }
    offset += t.at(p + 16);
  }
  if (length == 0) throw std::invalid_argument("no field " + name);
  std::vector<std::vector<uint8_t>> values;
  for (size_t r = 0; r < count; ++r) {
    const size_t at = headerLength + r * recordLength + offset;
    if (at + length > t.size()) throw std::invalid_argument("record " + std::to_string(r + 1) + " cut short");
    values.emplace_back(t.begin() + static_cast<ptrdiff_t>(at), t.begin() + static_cast<ptrdiff_t>(at + length));
  }
  return values;
}

std::vector<uint8_t> Build(const Table& t) {
  const size_t headerLen = HeaderLength(t);
  const size_t recordLen = RecordLength(t);
  if (IsV2(t) && t.fields.size() > 32) throw std::invalid_argument("version 2 holds at most 32 fields");
  std::vector<uint8_t> b(headerLen, 0);
  const uint32_t count = t.recordCount ? *t.recordCount : static_cast<uint32_t>(t.records.size());
  const uint16_t recLenField = t.recordLength ? *t.recordLength : static_cast<uint16_t>(recordLen);

  b[0] = t.version;
  size_t at;
  if (IsV2(t)) {
    PutU16(b, 1, static_cast<uint16_t>(count));
    b[3] = t.month;
    b[4] = t.day;
    b[5] = static_cast<uint8_t>(t.year % 100);
    PutU16(b, 6, recLenField);
    at = 8;
    uint16_t addr = 1;
    for (const Field& f : t.fields) {
      PutName(b, at, f.name);
      b[at + 11] = static_cast<uint8_t>(f.type);
      b[at + 12] = static_cast<uint8_t>(f.length);
      PutU16(b, at + 13, addr);
      b[at + 15] = static_cast<uint8_t>(f.decimals);
      addr = static_cast<uint16_t>(addr + f.length);
      at += 16;
    }
  } else {
    b[1] = t.year;
    b[2] = t.month;
    b[3] = t.day;
    PutU32(b, 4, count);
    PutU16(b, 8, t.headerLength ? *t.headerLength : static_cast<uint16_t>(headerLen));
    PutU16(b, 10, recLenField);
    at = 32;
    for (const Field& f : t.fields) {
      PutName(b, at, f.name);
      b[at + 11] = static_cast<uint8_t>(f.type);
      b[at + 16] = static_cast<uint8_t>(f.length);
      b[at + 17] = static_cast<uint8_t>(f.decimals);
      b[at + 18] = f.flags;
      at += 32;
    }
  }
  b[at] = 0x0D;

  for (const Record& r : t.records) {
    b.push_back(r.deleted ? '*' : ' ');
    for (size_t i = 0; i < t.fields.size(); ++i) {
      std::string text = FieldText(t.fields[i], i < r.values.size() ? r.values[i] : std::string());
      b.insert(b.end(), text.begin(), text.end());
    }
  }
  if (t.endByte) b.push_back(0x1A);
  return b;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("write failed on " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteTable(const std::string& path, const Table& t) { WriteBytes(path, Build(t)); }

std::string Le16(uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be16(uint32_t v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

std::string MemoFileBytes(const std::string& header, uint32_t blockSize,
                          const std::vector<std::pair<uint64_t, std::string>>& blocks) {
  std::string file = header;
  file.resize(std::max<size_t>(header.size(), 512), '\0');
  for (const auto& [block, bytes] : blocks) {
    const size_t at = block * blockSize;
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
  }
  return file;
}

std::string Dbase3MemoHeader() { return Le32(1); }
std::string Dbase4MemoHeader(uint32_t blockSize) { return Le32(1) + std::string(16, '\0') + Le16(blockSize); }
std::string FoxProMemoHeader(uint32_t blockSize) { return Be32(1) + Be16(0) + Be16(blockSize); }
std::string Dbase4MemoBlock(const std::string& text) {
  return std::string("\xFF\xFF\x08\x00", 4) + Le32(uint32_t(8 + text.size())) + text;
}
std::string FoxProMemoBlock(uint32_t type, const std::string& data) {
  return Be32(type) + Be32(uint32_t(data.size())) + data;
}

Table Generated(int fieldCount, int records, uint8_t version) {
  Table t;
  t.version = version;
  static const char kTypes[] = {'C', 'N', 'D', 'L'};
  for (int i = 0; i < fieldCount; ++i) {
    Field f;
    f.name = "F" + std::to_string(i + 1);
    f.type = kTypes[i % 4];
    f.length = f.type == 'C' ? 6 : f.type == 'N' ? 5 : f.type == 'D' ? 8 : 1;
    t.fields.push_back(f);
  }
  for (int r = 1; r <= records; ++r) {
    Record rec;
    for (int i = 0; i < fieldCount; ++i) {
      switch (kTypes[i % 4]) {
        case 'C': rec.values.push_back("R" + std::to_string(r) + "F" + std::to_string(i + 1)); break;
        case 'N': rec.values.push_back(std::to_string(r * 10 + i)); break;
        case 'D': rec.values.push_back("2026" + std::string(r % 12 < 9 ? "0" : "") +
                                       std::to_string(r % 12 + 1) + "15"); break;
        default: rec.values.push_back(r % 2 ? "T" : "F"); break;
      }
    }
    t.records.push_back(rec);
  }
  return t;
}

std::string ScratchDir(const std::string& tag) {
  static std::mt19937_64 rng{std::random_device{}()};
  namespace fs = std::filesystem;
  for (;;) {
    fs::path p = fs::temp_directory_path() / ("karvelo-" + tag + "-" + std::to_string(rng() % 100000000));
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p.string();
    if (ec) throw std::runtime_error("cannot create " + p.string());
  }
}

void RemoveTree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir, ec);
}

}  // namespace dbf

namespace dbf {

namespace {

Table CustomerTable() {
  Table t;
  t.fields = {{"NAME", 'C', 25, 0},  {"STREET", 'C', 25, 0}, {"CITY", 'C', 18, 0},
              {"ZIP", 'C', 5, 0},    {"AMOUNT", 'N', 10, 2}, {"VISITS", 'N', 4, 0},
              {"SINCE", 'D', 8, 0},  {"ACTIVE", 'L', 1, 0}};
  static const char* kFirst[] = {"Anna", "Bruno", "Carla", "Dario", "Elena", "Fabio",
                                 "Greta", "Hugo", "Ines", "Jonas"};
  static const char* kLast[] = {"Moreau", "Keller", "Lindqvist", "Novak", "Ortega", "Petrov"};
  static const char* kStreet[] = {"Mill Lane", "Harbour Road", "Station Street", "Elm Grove",
                                  "Quarry Hill", "Bridge Row", "Orchard Way"};
  static const char* kCity[] = {"Northbridge", "Easton", "Westfield", "Southmoor", "Lakeside"};
  for (int i = 0; i < 30; ++i) {
    Record r;
    r.values.push_back(std::string(kFirst[i % 10]) + " " + kLast[(i * 7) % 6]);
    r.values.push_back(std::to_string(3 + (i * 13) % 97) + " " + kStreet[(i * 3) % 7]);
    r.values.push_back(kCity[(i * 2) % 5]);
    r.values.push_back(std::to_string(10000 + (i * 4271) % 89999));
    int cents = 1250 + (i * 98765) % 500000;
    std::string frac = std::to_string(cents % 100);
    if (frac.size() < 2) frac = "0" + frac;
    r.values.push_back(std::to_string(cents / 100) + "." + frac);
    r.values.push_back(std::to_string((i * 5) % 40));
    int month = 1 + (i * 5) % 12, day = 1 + (i * 11) % 28;
    char date[9];
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1988 + (i % 9), month, day);
    r.values.push_back(date);
    r.values.push_back(i % 4 == 3 ? "F" : "T");
    r.deleted = i == 17;
    t.records.push_back(r);
  }
  return t;
}

Table PartsTable() {
  Table t;
  t.version = 0x83;  // a table with a memo field
  t.fields = {{"PARTNO", 'C', 8, 0}, {"DESCRIPT", 'C', 30, 0}, {"PRICE", 'N', 9, 2},
              {"ONHAND", 'N', 6, 0}, {"REORDER", 'L', 1, 0},   {"NOTES", 'M', 10, 0}};
  static const char* kParts[][3] = {
      {"BR-1001", "Brass hinge, 40 mm", "2.35"},    {"BR-1002", "Brass hinge, 60 mm", "3.10"},
      {"SC-2010", "Wood screw 4x30, box of 200", "6.90"}, {"SC-2011", "Wood screw 5x50, box of 100", "7.45"},
      {"NL-3100", "Panel nail 1.6x25, 500 g", "4.20"}, {"GL-4000", "Wood glue, 750 g bottle", "8.95"},
      {"SP-5001", "Sandpaper P120, 10 sheets", "5.50"}, {"SP-5002", "Sandpaper P240, 10 sheets", "5.80"},
      {"HD-6100", "Door handle, satin steel", "24.00"}, {"LK-7000", "Cylinder lock, 5 keys", "31.75"},
      {"BT-8040", "Carriage bolt M8x40, 25 pcs", "9.30"}, {"WS-9008", "Washer M8, 100 pcs", "3.65"}};
  int i = 0;
  for (const auto& p : kParts) {
    Record r;
    r.values = {p[0], p[1], p[2], std::to_string((i * 37) % 250), i % 3 == 0 ? "Y" : "N",
                i % 4 == 1 ? std::to_string(i + 1) : ""};
    t.records.push_back(r);
    ++i;
  }
  return t;
}

Table PhonesTable() {
  Table t;
  t.version = 0x02;  // the older layout
  t.fields = {{"NAME", 'C', 20, 0}, {"PHONE", 'C', 16, 0}};
  t.records = {{{"Anna Moreau", "0123 456 789"}, false},
               {{"Bruno Keller", "0123 987 654"}, false},
               {{"Carla Novak", "0456 111 222"}, false},
               {{"Dario Ortega", "0789 333 444"}, false},
               {{"Elena Petrov", "0321 555 666"}, false}};
  return t;
}

}  // namespace

std::vector<NamedTable> ExampleTables() {
  return {{"customer.dbf", CustomerTable()}, {"parts.dbf", PartsTable()}, {"phones.dbf", PhonesTable()}};
}

}  // namespace dbf
