// USE: opens a table into the current work area and positions it on record 1.
#include "table/use.h"

#include <cstring>
#include <new>
#include <utility>

#include "base/decimal_text.h"
#include "platform/files.h"
#include "runtime/errors.h"
#include "table/dbf_header.h"
#include "table/decode.h"
#include "table/navigation.h"
#include "table/record_hooks.h"
#include "table/slots.h"
#include "table/table_memory.h"
#include "table/use_name.h"
#include "table/workarea.h"

namespace {

// Closes a descriptor that never reached a slot, before its open is refused.
void DiscardDescriptor(WorkArea& wa) {
  if (wa.fileState == 1) plat::FileClose(&wa.file);
  wa.fileState = 0;
  TableFreeMem(wa.rawRecord, wa.recordLength);
  wa.rawRecord = nullptr;
  TableFreeMem(wa.fields, sizeof(FieldDescriptor) * wa.fieldCount);
  wa.fields = nullptr;
}

}  // namespace

void USE(const Text& name, uint8_t* buffer, uint16_t size) {
  ErrorCode = 0;
  CloseArea();
  if (name.empty()) return;

  const UseName u = ParseUseName(name);
  if ((buffer == nullptr) != (size == 0)) {
    RaiseError(220, "Buffer is NIL or size is zero, attempting to open " + u.normalised + " [USE]");
  }
  // A name of blanks (or only an alias) names no file: nothing is opened,
  // rather than the current directory's name with ".DBF" after it.
  if (u.fileName.empty()) return;

  const Text path = TablePath(u.fileName.str());
  const Text alias = u.alias.empty() ? DefaultAlias(u.fileName) : u.alias;

  if (PathInOtherSlot(path)) {
    RaiseError(214, "File: " + path + " is already in use." + " [" + "USE" + "]");
  }

  WorkArea opened;
  opened.path = path;
  OpenDbf(opened);

  WorkArea* wa = NewWorkArea();
  if (!wa) {
    DiscardDescriptor(opened);
    RaiseError(217, "[USE(" + u.fileName + ",<@Buffer>,<size>)]");
  }
  *wa = std::move(opened);
  wa->alias = alias;
  WorkAreas[CurrentArea] = wa;

  const uint16_t needed = RecordBufferSize(*wa);
  if (!buffer) {
    buffer = static_cast<uint8_t*>(TableGetMem(needed));
    if (!buffer) {
      RaiseError(217, "[USE(" + u.fileName + ",NIL,0)]");
    }
    // Stored at once, so the exit step releases it should a later check halt.
    wa->recordBuffer = buffer;
    wa->recordBufferSize = needed;
    wa->ownsBuffer = true;
    size = needed;
  }
  if (needed != size) {
    RaiseError(216, "Database record/buffer size mismatch: " + path + " [USE]" + '\n' + '\r' +
                        "Record Size=" + DecimalText(needed) + ", Buffer Size=" + DecimalText(size));
  }
  wa->recordBuffer = buffer;
  wa->recordBufferSize = size;

  if (AliasInOtherSlot(alias)) {
    RaiseError(220, "Alias name \"" + alias + "\" already in use." + " [USE]");
  }

  if (wa->recordCount > 0) {
    GoTop();
  } else {
    std::memset(wa->recordBuffer, 0, wa->recordBufferSize);
    ClearRecord();
    wa->eof = true;
    wa->bof = true;
  }
}

void OpenDbf(WorkArea& wa) {
  const Text path = wa.path;

  // Tables are only ever read, so they are opened for reading: a read-only
  // table opens like any other.
  ErrorCode = static_cast<uint16_t>(plat::FileOpen(&wa.file, path.str(), plat::OpenMode::Read));
  if (ErrorCode) {
    RaiseError(ErrorCode, FailureToOpen(path));
  }
  wa.fileState = 1;
  // Whatever ends the run while the table is being opened (Ctrl+Break while
  // a FIFO's writer is awaited, say) closes what was opened so far; every
  // refusal below does so itself first, which leaves nothing to close.
  struct Opening {
    WorkArea& wa;
    bool done = false;
    ~Opening() {
      if (!done) DiscardDescriptor(wa);
    }
  } opening{wa};

  static uint8_t bytes[kHeaderReadSize];
  size_t got = 0;
  ErrorCode = static_cast<uint16_t>(plat::FileRead(&wa.file, bytes, sizeof bytes, &got));
  if (ErrorCode) {
    uint16_t code = ErrorCode;
    DiscardDescriptor(wa);
    RaiseError(code, "Error reading " + path);
  }
  if (HeaderReadHook) HeaderReadHook(bytes, got);

  static ParsedHeader parsed;
  HeaderRefusal why;
  if (!ParseDbfHeader(bytes, got, &parsed, &why)) {
    DiscardDescriptor(wa);
    if (why.code == 211) {
      RaiseError(211, "Field: " + why.fieldName + " [" + Text::Byte(why.typeLetter) + "] in " + path +
                          " is not a valid field type.");
    } else {
      Text context = TrimBlanks(path) + " is not a dBASE database.";
      if (!why.note.empty()) context += " (" + why.note + ")";
      RaiseError(210, context);
    }
    return;
  }

  wa.rawRecord = static_cast<uint8_t*>(TableGetMem(parsed.recordLength));
  if (!wa.rawRecord) {
    DiscardDescriptor(wa);
    RaiseError(217, "Not enough memory to open " + path);
  }
  wa.recordLength = parsed.recordLength;
  std::memset(wa.rawRecord, ' ', wa.recordLength);
  wa.headerLength = parsed.headerLength;
  std::memcpy(wa.header, bytes, sizeof wa.header);

  if (parsed.fieldCount > 0) {
    void* mem = TableGetMem(sizeof(FieldDescriptor) * parsed.fieldCount);
    if (!mem) {
      DiscardDescriptor(wa);
      RaiseError(217, "Not enough memory to open " + path);
    }
    wa.fields = static_cast<FieldDescriptor*>(mem);
    for (int i = 0; i < parsed.fieldCount; ++i) new (&wa.fields[i]) FieldDescriptor(parsed.fields[i]);
  }
  wa.fieldCount = parsed.fieldCount;

  wa.recordCount = parsed.recordCount;
  if (wa.recordCount > 0) {
    wa.recNo = 1;
    wa.eof = false;
    wa.bof = false;
  } else {
    wa.recNo = 0;
    wa.eof = true;
    wa.bof = true;
  }
  opening.done = true;
}
