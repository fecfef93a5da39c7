#pragma once
// A small writer of dBASE tables for tests and for the sample tables:
// describe the fields and the records, get the file's bytes (version 3 or
// version 2 layout), change any byte, write them to a path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dbf {

struct Field {
  std::string name;   // stored as given, up to 10 bytes kept (11th byte NUL)
  char type = 'C';    // stored as given, so a test can write a bad letter
  int length = 1;     // 0..255
  int decimals = 0;   // 0..255
};

struct Record {
  // One text per field. A shorter text is padded to the field length (N and M
  // to the right, with leading blanks; every other type with trailing
  // blanks); a longer one is cut. Missing texts are blank fields.
  std::vector<std::string> values;
  bool deleted = false;  // deletion mark '*' instead of ' '
};

struct Table {
  uint8_t version = 0x03;  // 0x03 or 0x83: version 3 layout; 0x02: version 2
  std::vector<Field> fields;
  std::vector<Record> records;
  bool endByte = true;     // a 1Ah byte after the last record
  uint8_t year = 126, month = 1, day = 15;  // date of last update (years since 1900)
  // Values written into the header instead of the computed ones.
  std::optional<uint32_t> recordCount;
  std::optional<uint16_t> headerLength;   // version 3 only (version 2 has none)
  std::optional<uint16_t> recordLength;
};

// The layout the writer computes.
size_t HeaderLength(const Table& t);   // v3: 32 + 32 n + 1; v2: 521
size_t RecordLength(const Table& t);   // 1 + the field lengths
// The stored text of one field value (padded or cut as described above).
std::string FieldText(const Field& f, const std::string& value);

std::vector<uint8_t> Build(const Table& t);

// Raw access, so tests can corrupt what Build made.
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v);
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v);
// The stored bytes of field `name` in every record of a version 3 layout
// table (any later family too), found through the header's own numbers: for
// tables other writers made.
std::vector<std::vector<uint8_t>> FieldOfRecords(const std::vector<uint8_t>& table, const std::string& name);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);  // empty when missing
void WriteTable(const std::string& path, const Table& t);

// n fields C, N, D, L in turn named F1..Fn, with `records` records whose
// values are derived from field and record number: a quick table of any shape.
Table Generated(int fieldCount, int records, uint8_t version = 0x03);

// The sample tables of examples/, as (file name, table): made here so the
// committed files can be checked against what this code makes now.
struct NamedTable {
  std::string fileName;
  Table table;
};
std::vector<NamedTable> ExampleTables();

// A fresh empty directory under the system's temporary directory, named with
// `tag`; removed with everything in it by RemoveTree.
std::string ScratchDir(const std::string& tag);
void RemoveTree(const std::string& dir);

}  // namespace dbf
