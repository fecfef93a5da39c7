#pragma once
// The table header as this system reads it: the layouts, each in one
// declaration, the header and field descriptors an open table keeps, and a
// parser that checks a header read from the file. A new layout is a
// DbfLayout of its own, its version byte in LayoutForVersion, and what it
// holds beyond these numbers in DbfHeader. The layouts of the later
// families (dBASE IV, FoxPro 2, Visual FoxPro) are read only when the
// caller asks for them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/text.h"
#include "table/field_types.h"

constexpr int kMaxFields = 128;
constexpr int kHeaderReadSize = 32 + kMaxFields * 32 + 1;  // 4,129
// Visual FoxPro keeps a 263-byte database container after the field list,
// and its _NullFlags field is one descriptor more.
constexpr int kDatabaseContainerSize = 263;
constexpr int kLaterHeaderReadSize = kHeaderReadSize + 32 + kDatabaseContainerSize;  // 4,424
constexpr int kHeaderCopySize = 32;    // the header bytes an open table keeps

struct FieldDescriptor {
  Text name;          // at most 10 characters, as stored
  uint8_t type = 0;   // C, D, L, M or N (and the later families' letters)
  uint8_t length = 0;
  uint8_t decimals = 0;
  Decoding decoding = Decoding::kNone;  // the type's, from the table of field types
  const FieldTypeInfo* row = nullptr;   // its row there (the table's family chose it)
  uint16_t offset = 0;  // first byte within the record (the first field is at 1)
  uint16_t slot = 0;    // first byte of its slot in the record buffer (the first field's is 1)
  // Visual FoxPro: the descriptor's flags and the field's bits in
  // _NullFlags (-1: none).
  uint8_t flags = 0;
  int16_t nullBit = -1;    // set: the value is null
  int16_t lengthBit = -1;  // V: set when the value is shorter than the field
};

// Bytes of a field's slot in the record buffer (0 for no field type).
// Inline: the decoder asks for it with every record.
inline uint16_t SlotSize(const FieldDescriptor& f) {
  const FieldTypeInfo* t = f.row;
  if (!t) return 0;
  const unsigned fixed = f.decimals > 0 ? t->slotBytesWithDecimals : t->slotBytes;
  return static_cast<uint16_t>(fixed + (t->slotAddsLength ? f.length : 0u));
}

// One number of the header: byte offset and width (little-endian).
struct HeaderField {
  uint16_t at;
  uint8_t width;
};

struct DbfLayout {
  HeaderField version;          // 02h, 03h, 83h, or a later family's byte
  HeaderField updated;          // date of last update; not used
  HeaderField recordCount;
  HeaderField headerLength;     // width 0: the layout has none, fixedHeaderLength holds
  HeaderField recordLength;
  uint16_t fixedHeaderLength;
  uint16_t firstDescriptor;
  uint16_t descriptorSize;
  // Within a field descriptor.
  uint8_t nameWidth;            // name bytes, ended by NUL; at most 10 kept
  HeaderField type;
  HeaderField length;
  HeaderField decimals;
  HeaderField flags;            // Visual FoxPro's field flags (width 0: none)
  // Everything else (field addresses, reserved bytes) is not interpreted.
  uint16_t afterFields;         // bytes of the header after the 0Dh that the layout itself holds
  uint16_t readSize;            // at most this many bytes of the header are read
  bool laterFamily;             // read only when the later families are
  TypeSet types;                // the types of its fields when the later families are read
};

// Version 3 (first byte 03h, or 83h with a memo file).
inline constexpr DbfLayout kDbfLayout3{
    .version = {0, 1},
    .updated = {1, 3},  // year, month, day
    .recordCount = {4, 4},
    .headerLength = {8, 2},
    .recordLength = {10, 2},
    .fixedHeaderLength = 0,
    .firstDescriptor = 32,
    .descriptorSize = 32,
    .nameWidth = 11,
    .type = {11, 1},
    .length = {16, 1},
    .decimals = {17, 1},
    .flags = {0, 0},
    .afterFields = 0,
    .readSize = kHeaderReadSize,
    .laterFamily = false,
    .types = TypeSet::kDbase,  // dBASE IV and FoxPro 2 write 03h too
};

// dBASE IV (8Bh, 8Eh, 43h, 63h, CBh) and FoxPro 2 with a memo file (F5h):
// the numbers of version 3 and the field types of a version 3 table of
// those programs.
inline constexpr DbfLayout kDbfLayout4 = [] {
  DbfLayout l = kDbfLayout3;
  l.laterFamily = true;
  return l;
}();

// Visual FoxPro (30h, 31h, 32h): the numbers of version 3, each field's
// flags at offset 18 of its descriptor, the database container after the
// field list.
inline constexpr DbfLayout kVisualFoxProLayout = [] {
  DbfLayout l = kDbfLayout3;
  l.flags = {18, 1};
  l.afterFields = kDatabaseContainerSize;
  l.readSize = kLaterHeaderReadSize;
  l.laterFamily = true;
  l.types = TypeSet::kVisualFoxPro;
  return l;
}();

// Version 2 (first byte 02h): no header length of its own, always 521.
inline constexpr DbfLayout kDbfLayout2{
    .version = {0, 1},
    .updated = {3, 3},  // month, day, year
    .recordCount = {1, 2},
    .headerLength = {0, 0},
    .recordLength = {6, 2},
    .fixedHeaderLength = 8 + 32 * 16 + 1,
    .firstDescriptor = 8,
    .descriptorSize = 16,
    .nameWidth = 11,
    .type = {11, 1},
    .length = {12, 1},
    .decimals = {15, 1},
    .flags = {0, 0},
    .afterFields = 0,
    .readSize = kHeaderReadSize,
    .laterFamily = false,
    .types = TypeSet::kFirstFive,
};

constexpr uint8_t kFieldsEnd = 0x0D;

// The layout for a version byte; nullptr when the byte names none this
// system reads (with the later families or without).
const DbfLayout* LayoutForVersion(uint8_t version);

// A table's header as ParseDbfHeader finds it and an open table keeps it.
struct DbfHeader {
  uint8_t copy[kHeaderCopySize] = {};  // the first 32 bytes of the file
  const DbfLayout* layout = nullptr;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  int32_t recordCount = 0;
  std::vector<FieldDescriptor> fields;  // in field order, at most kMaxFields; no system field
  // Visual FoxPro's _NullFlags: where its bytes stand in the record and how
  // many there are (0: the table has none).
  uint16_t nullFlagsAt = 0;
  uint8_t nullFlagsLength = 0;
};

// Why a header was refused: the error code (210 not a table, 211 bad type
// letter), the offending field's name and letter for 211, and for 210 a
// short note naming the bad value (empty for the plain cases: a version
// byte not recognised, a header longer than what was read), and whether the
// version byte was the reason: one this system never reads, or a later
// family's that was not asked for.
struct HeaderRefusal {
  uint16_t code = 0;
  Text fieldName;
  uint8_t typeLetter = 0;
  Text note;
  bool versionNotRead = false;
  bool laterFamily = false;
};

// Checks the `got` bytes read from the start of a table file. Reads nothing
// beyond `got` bytes nor beyond the header length. Returns false and fills
// `why` when the table is refused. `laterFamilies`: the later families'
// layouts open, and the dBASE IV types in a version 3 table.
bool ParseDbfHeader(const uint8_t* bytes, size_t got, bool laterFamilies, DbfHeader* out, HeaderRefusal* why);

// Whether a field of the table gives memo texts (what its memo file is
// opened for).
bool HasMemoFields(const DbfHeader& header);

