// USE: opens a table into the current work area and positions it on record 1.
#include "table/use.h"

#include <cstring>
#include <memory>
#include <utility>

#include "base/decimal_text.h"
#include "platform/files.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "table/dbf_header.h"
#include "table/decode.h"
#include "table/memo_file.h"
#include "table/navigation.h"
#include "table/table_memory.h"
#include "table/table_names.h"
#include "table/use_name.h"

namespace {

// Another occupied slot among 1 to 30 (the current one excluded) holds a
// table of this path / this alias.
bool PathInOtherSlot(const WorkAreas& areas, const Text& path) {
  for (int s = 1; s <= kSearchedSlots; ++s)
    if (s != areas.current && areas.slots[s] && areas.slots[s]->path == path) return true;
  return false;
}

bool AliasInOtherSlot(const WorkAreas& areas, const Text& alias) {
  for (int s = 1; s <= kSearchedSlots; ++s)
    if (s != areas.current && areas.slots[s] && areas.slots[s]->alias == alias) return true;
  return false;
}

// The one look at the heap for everything the open table takes; a part the
// heap would refuse is error 217 with that part's words.
HeapReservation TakeTableMemory(const TableMemory& memory, const Text& path, const Text& fileName) {
  switch (CheckTableMemory(memory)) {
    case MemoryShort::kRawRecord:
    case MemoryShort::kFields: RaiseError(err::kInsufficientMemory, "Not enough memory to open " + path);
    case MemoryShort::kWorkArea: RaiseError(err::kInsufficientMemory, "[USE(" + fileName + ",<@Buffer>,<size>)]");
    case MemoryShort::kRecordBuffer: RaiseError(err::kInsufficientMemory, "[USE(" + fileName + ",NIL,0)]");
    case MemoryShort::kNone: break;
  }
  return HeapReservation(TotalOf(memory));
}

Text HexByte(uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return Text::Byte(uint8_t(kDigits[b >> 4])) + Text::Byte(uint8_t(kDigits[b & 0x0F]));
}

// The refusal's second line for a version byte that names a family this
// open does not read: which, and who reads it. Empty for a byte that names
// no family.
Text FamilyLine(uint8_t version, bool laterFamily, const TableOpening& opening) {
  const VersionName v = NameOfVersion(version);
  if (!v.family) return Text();
  const Text named = "Version " + HexByte(version) + "h: " + Text(v.family);
  if (!laterFamily) return named + ", which is not read.";
  if (opening.laterFamiliesHint.empty()) return named + ".";
  return named + "; " + opening.laterFamiliesHint + ".";
}

// The memo file of a table of the later families' reading: the layout its
// version byte names, else (a version 3 table that has memo fields all the
// same) dBASE III's.
MemoFile MemoFileOf(const Text& path, const DbfHeader& header) {
  MemoLayout layout = MemoLayout::kDbase3;
  MemoLayoutOfVersion(header.copy[0], &layout);
  // Named in the case the table has on disk, so a missing one is named as
  // it would stand beside it.
  return MemoFile::Beside(plat::ResolveCase(path.str()), layout);
}

}  // namespace

WorkArea* USE(WorkAreas& areas, const Text& name, uint8_t* buffer, uint16_t size) {
  ErrorCode = 0;
  CloseArea(areas);
  if (name.empty()) return nullptr;

  const UseName u = ParseUseName(name);
  if ((buffer == nullptr) != (size == 0)) {
    RaiseError(err::kInvalidParameter, "Buffer is NIL or size is zero, attempting to open " + u.normalised + " [USE]");
  }
  // A name of blanks (or only an alias) names no file: nothing is opened,
  // rather than the current directory's name with ".DBF" after it.
  if (u.fileName.empty()) return nullptr;

  const Text path = TablePath(u.fileName.str());
  const Text alias = u.alias.empty() ? DefaultAlias(u.fileName) : u.alias;
  if (PathInOtherSlot(areas, path)) {
    RaiseError(err::kFileInUse, "File: " + path + " is already in use." + " [" + "USE" + "]");
  }

  WorkArea opened = OpenDbf(path, areas.opening, areas.hooks.headerReadHook);
  const uint16_t needed = RecordBufferSize(opened.header);
  const TableMemory memory{
      .rawRecord = opened.header.recordLength,
      .fields = sizeof(FieldDescriptor) * opened.header.fields.size(),
      .workArea = sizeof(WorkArea),
      .recordBuffer = buffer ? size_t{0} : size_t{needed},
  };
  opened.memory = TakeTableMemory(memory, path, u.fileName);
  std::unique_ptr<WorkArea>& slot = areas.slots[areas.current];
  slot = std::make_unique<WorkArea>(std::move(opened));
  WorkArea& wa = *slot;
  wa.alias = alias;
  wa.area = areas.current;
  wa.hooks = &areas.hooks;

  if (!buffer) {
    wa.ownBuffer.assign(needed, 0);
    buffer = wa.ownBuffer.data();
    size = needed;
  }
  if (needed != size) {
    RaiseError(err::kInvalidSize, "Database record/buffer size mismatch: " + path + " [USE]" + '\n' + '\r' +
                        "Record Size=" + DecimalText(needed) + ", Buffer Size=" + DecimalText(size));
  }
  wa.recordBuffer = buffer;
  wa.recordBufferSize = size;

  if (AliasInOtherSlot(areas, alias)) {
    RaiseError(err::kInvalidParameter, "Alias name \"" + alias + "\" already in use." + " [USE]");
  }

  if (wa.header.recordCount > 0) {
    GoTop(wa);
  } else {
    std::memset(wa.recordBuffer, 0, wa.recordBufferSize);
    ClearRecord(wa);
    wa.eof = true;
    wa.bof = true;
  }
  return &wa;
}

WorkArea OpenDbf(const Text& path, const TableOpening& opening, const HeaderHook& onHeader) {
  WorkArea wa;
  wa.path = path;
  // Tables are only ever read, so they are opened for reading: a read-only
  // table opens like any other. Whatever ends the run from here on (a
  // refusal, Ctrl+Break while a FIFO's writer is awaited) leaves the work
  // area, which closes what was opened.
  ErrorCode = static_cast<uint16_t>(plat::FileOpen(&wa.file, path.str(), plat::OpenMode::Read));
  if (ErrorCode) RaiseError(ErrorCode, FailureToOpen(path));

  // The later families' reading reads the longer Visual FoxPro header; the
  // other layouts read no more of it than before.
  std::vector<uint8_t> bytes(opening.laterFamilies ? kLaterHeaderReadSize : kHeaderReadSize);
  size_t got = 0;
  ErrorCode = static_cast<uint16_t>(plat::FileRead(&wa.file, bytes.data(), bytes.size(), &got));
  if (ErrorCode) RaiseError(ErrorCode, "Error reading " + path);
  if (onHeader) onHeader(bytes.data(), got);

  HeaderRefusal why;
  if (!ParseDbfHeader(bytes.data(), got, opening.laterFamilies, &wa.header, &why)) {
    if (why.code == err::kInvalidFieldType)
      RaiseError(err::kInvalidFieldType, "Field: " + why.fieldName + " [" + Text::Byte(why.typeLetter) + "] in " +
                                             path + " is not a valid field type.");
    Text context = TrimBlanks(path) + " is not a dBASE database.";
    if (!why.note.empty()) context += " (" + why.note + ")";
    // A family this open does not read is named on a line of its own.
    if (why.versionNotRead) {
      const Text family = FamilyLine(bytes[0], why.laterFamily, opening);
      if (!family.empty()) context += Text("\n\r") + family;
    }
    RaiseError(err::kNotADbfFile, context);
  }
  wa.rawRecord.assign(wa.header.recordLength, ' ');
  wa.record = wa.rawRecord.data();
  if (opening.laterFamilies && HasMemoFields(wa.header)) wa.memo = MemoFileOf(path, wa.header);
  if (wa.header.recordCount > 0) {
    wa.recNo = 1;
  } else {
    wa.recNo = 0;
    wa.eof = true;
    wa.bof = true;
  }
  return wa;
}
