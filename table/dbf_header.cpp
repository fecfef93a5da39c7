#include "table/dbf_header.h"

#include <cstring>

#include "base/decimal_text.h"
#include "runtime/error_codes.h"
#include "table/binary_values.h"
#include "table/field_types.h"

namespace {

uint32_t ReadNumber(const uint8_t* bytes, HeaderField f) {
  uint32_t v = 0;
  for (int i = f.width - 1; i >= 0; --i) v = (v << 8) | bytes[f.at + i];
  return v;
}

// A header longer than what was read whose descriptors fill all of it: the
// table has more fields than can be read.
bool MoreFieldsThanRead(const uint8_t* bytes, size_t got, const DbfLayout& layout) {
  size_t p = layout.firstDescriptor;
  for (int n = 0; n < kMaxFields; ++n, p += layout.descriptorSize)
    if (p >= got || bytes[p] == kFieldsEnd) return false;
  return p < got && bytes[p] != kFieldsEnd;
}

bool Refuse(HeaderRefusal* why, const Text& note) {
  why->code = err::kNotADbfFile;
  why->note = note;
  return false;
}

}  // namespace

const DbfLayout* LayoutForVersion(uint8_t version) {
  switch (version) {
    case 0x02: return &kDbfLayout2;
    case 0x03:
    case 0x83: return &kDbfLayout3;
    case 0x8B:
    case 0x8E:
    case 0x43:
    case 0x63:
    case 0xCB:
    case 0xF5: return &kDbfLayout4;
    case 0x30:
    case 0x31:
    case 0x32: return &kVisualFoxProLayout;
    default: return nullptr;
  }
}

bool ParseDbfHeader(const uint8_t* bytes, size_t got, bool laterFamilies, DbfHeader* out, HeaderRefusal* why) {
  *why = HeaderRefusal{};
  if (got < 1) return Refuse(why, "");
  const DbfLayout* layout = LayoutForVersion(bytes[kDbfLayout3.version.at]);
  if (!layout || (layout->laterFamily && !laterFamilies)) {
    why->versionNotRead = true;
    why->laterFamily = layout != nullptr;
    return Refuse(why, "");
  }
  // A layout reads no more of the header than its own limit allows, however
  // much the caller read.
  if (got > layout->readSize) got = layout->readSize;
  const TypeSet types = laterFamilies ? layout->types : TypeSet::kFirstFive;

  // The 32-byte header copy and the numbers in it must lie within what was read.
  uint32_t headerLength = layout->fixedHeaderLength;
  if (got < 32) return Refuse(why, "");
  if (layout->headerLength.width) headerLength = ReadNumber(bytes, layout->headerLength);
  if (got < headerLength) return Refuse(why, MoreFieldsThanRead(bytes, got, *layout) ? "more than 128 fields" : "");

  // The count must leave room for the position past the last record.
  uint32_t count = ReadNumber(bytes, layout->recordCount);
  if (count >= 0x7FFFFFFFu) return Refuse(why, "record count " + DecimalText(count));
  std::memcpy(out->copy, bytes, sizeof out->copy);
  out->layout = layout;
  out->headerLength = static_cast<uint16_t>(headerLength);
  out->recordLength = static_cast<uint16_t>(ReadNumber(bytes, layout->recordLength));
  out->recordCount = static_cast<int32_t>(count);
  out->fields.clear();
  out->nullFlagsAt = 0;
  out->nullFlagsLength = 0;

  // Descriptors up to the 0Dh byte, which must stand at a descriptor boundary
  // inside the header; no descriptor may reach past the header length.
  uint32_t p = layout->firstDescriptor;
  uint32_t position = 1;  // running field position within the record
  uint32_t slot = 1;      // running slot position within the record buffer
  NullFlagAssigner nullBits;
  const Text noEnd = "no end of the field list within header length " + DecimalText(headerLength);
  for (;;) {
    if (p >= headerLength) return Refuse(why, noEnd);
    if (bytes[p] == kFieldsEnd) break;
    if (p + layout->descriptorSize > headerLength) return Refuse(why, noEnd);
    // Where no descriptor can be a system field, the one after the last
    // field there may be is refused whatever it holds.
    const bool full = out->fields.size() == size_t{kMaxFields};
    if (full && !layout->flags.width) return Refuse(why, "more than 128 fields");

    const uint8_t* d = bytes + p;
    FieldDescriptor f;
    for (int i = 0; i < layout->nameWidth - 1 && d[i] != 0; ++i) f.name.Add(d[i]);
    f.type = d[layout->type.at];
    f.length = d[layout->length.at];
    f.decimals = d[layout->decimals.at];
    if (layout->flags.width) f.flags = d[layout->flags.at];
    f.offset = static_cast<uint16_t>(position);
    const FieldTypeInfo* type = FieldTypeFor(f.type, types);
    if (!type) {
      why->code = err::kInvalidFieldType;
      why->fieldName = f.name;
      why->typeLetter = f.type;
      return false;
    }
    f.decoding = type->decoding;
    f.row = type;
    // The lengths its type allows: a date or memo field wider than the work
    // text is refused, so is a date narrower than its eight digits, and a
    // binary number of another width than its own.
    if ((type->maxLength > 0 && f.length > type->maxLength) || f.length < type->minLength)
      return Refuse(why, "field " + f.name + " of type " + Text::Byte(f.type) + " has length " +
                             DecimalText(f.length));
    position += f.length;
    p += layout->descriptorSize;
    // The system field of the null flags is not one of the table's fields:
    // its place in the record is kept, the first one's.
    if (f.decoding == Decoding::kNullFlags || (f.flags & kFieldFlagSystem)) {
      if (f.decoding == Decoding::kNullFlags && out->nullFlagsLength == 0) {
        out->nullFlagsAt = f.offset;
        out->nullFlagsLength = f.length;
      }
      continue;
    }
    if (full) return Refuse(why, "more than 128 fields");
    const NullFlagBits bits = nullBits.Next(f.type, f.flags);
    f.nullBit = bits.nullBit;
    f.lengthBit = bits.lengthBit;
    f.slot = static_cast<uint16_t>(slot);
    slot += SlotSize(f);
    out->fields.push_back(f);
  }

  // A table of no fields holds nothing to describe or convert.
  if (out->fields.empty()) return Refuse(why, "no fields");
  // Every field must lie inside the record, after the deletion mark.
  if (position > out->recordLength)
    return Refuse(why, "fields need " + DecimalText(position) + " bytes, record length " +
                           DecimalText(out->recordLength));
  return true;
}

bool HasMemoFields(const DbfHeader& header) {
  for (const FieldDescriptor& f : header.fields)
    if (f.decoding == Decoding::kMemo) return true;
  return false;
}
