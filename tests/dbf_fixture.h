#pragma once
// A small writer of dBASE tables for tests and for the sample tables:
// describe the fields and the records, get the file's bytes (version 3 or
// version 2 layout), change any byte, write them to a path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dbf {

// Visual FoxPro's field flags (descriptor byte 18).
constexpr uint8_t kSystemField = 0x01, kNullableField = 0x02;

struct Field {
  std::string name;   // stored as given, up to 10 bytes kept (11th byte NUL)
  char type = 'C';    // stored as given, so a test can write a bad letter
  int length = 1;     // 0..255
  int decimals = 0;   // 0..255
  uint8_t flags = 0;  // descriptor byte 18 (Visual FoxPro: 01h system, 02h nullable, 04h binary)
};

struct Record {
  // One text per field. A shorter text is padded to the field length (N and M
  // to the right, with leading blanks; every other type with trailing
  // blanks); a longer one is cut. Missing texts are blank fields.
  std::vector<std::string> values;
  bool deleted = false;  // deletion mark '*' instead of ' '
};

struct Table {
  // 0x02: version 2 layout; any other byte the version 3 layout, which for
  // the Visual FoxPro bytes 30h, 31h and 32h has the 263-byte database
  // container after the field list. A binary value (I, B, Y, T, ...) is
  // given as its exact bytes.
  uint8_t version = 0x03;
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
size_t HeaderLength(const Table& t);   // v3: 32 + 32 n + 1 (+ 263 for Visual FoxPro); v2: 521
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

// ---- Memo files, byte by byte from their layouts --------------------------------
// Little- and big-endian numbers as bytes.
std::string Le16(uint32_t v);
std::string Le32(uint32_t v);
std::string Be16(uint32_t v);
std::string Be32(uint32_t v);
// A memo file: `header` padded to 512 bytes, then each block's bytes at
// its block number times the block size.
std::string MemoFileBytes(const std::string& header, uint32_t blockSize,
                          const std::vector<std::pair<uint64_t, std::string>>& blocks);
std::string Dbase3MemoHeader();                    // next free block 1
std::string Dbase4MemoHeader(uint32_t blockSize);  // the block size at offset 20
std::string FoxProMemoHeader(uint32_t blockSize);  // big-endian, at offset 6
// A block's own header and its text: dBASE IV's FF FF 08 00 and length
// (its 8 bytes counted), FoxPro's type and length (big-endian, not counted).
std::string Dbase4MemoBlock(const std::string& text);
std::string FoxProMemoBlock(uint32_t type, const std::string& data);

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
