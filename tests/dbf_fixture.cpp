#include "tests/dbf_fixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace dbf {

namespace {

bool IsV2(const TableSpec& t) { return t.version == 0x02; }

void PutName(std::vector<uint8_t>& b, size_t at, const std::string& name) {
  for (size_t i = 0; i < name.size() && i < 10; ++i) b[at + i] = static_cast<uint8_t>(name[i]);
  // byte at + 10 (and any after the name) stays NUL
}

}  // namespace

size_t HeaderLength(const TableSpec& t) {
  if (IsV2(t)) return 8 + 32 * 16 + 1;
  return 32 + 32 * t.fields.size() + 1;
}

size_t RecordLength(const TableSpec& t) {
  size_t n = 1;
  for (const FieldSpec& f : t.fields) n += static_cast<size_t>(f.length);
  return n;
}

std::string FieldText(const FieldSpec& f, const std::string& value) {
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

std::vector<uint8_t> Build(const TableSpec& t) {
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
    for (const FieldSpec& f : t.fields) {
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
    for (const FieldSpec& f : t.fields) {
      PutName(b, at, f.name);
      b[at + 11] = static_cast<uint8_t>(f.type);
      b[at + 16] = static_cast<uint8_t>(f.length);
      b[at + 17] = static_cast<uint8_t>(f.decimals);
      at += 32;
    }
  }
  b[at] = 0x0D;

  for (const RecordSpec& r : t.records) {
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

void WriteTable(const std::string& path, const TableSpec& t) { WriteBytes(path, Build(t)); }

TableSpec Generated(int fieldCount, int records, uint8_t version) {
  TableSpec t;
  t.version = version;
  static const char kTypes[] = {'C', 'N', 'D', 'L'};
  for (int i = 0; i < fieldCount; ++i) {
    FieldSpec f;
    f.name = "F" + std::to_string(i + 1);
    f.type = kTypes[i % 4];
    f.length = f.type == 'C' ? 6 : f.type == 'N' ? 5 : f.type == 'D' ? 8 : 1;
    t.fields.push_back(f);
  }
  for (int r = 1; r <= records; ++r) {
    RecordSpec rec;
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
