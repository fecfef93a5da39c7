// Moving through the records of the current work area's table.
#include "table/navigation.h"

#include "base/decimal_text.h"
#include "platform/files.h"
#include "platform/pc.h"
#include "runtime/error_codes.h"
#include "runtime/errors.h"
#include "table/dbf_header.h"
#include "table/decode.h"

namespace {

// The first six characters of n in decimal, as the error text shows it.
Text RecordNumberText(int32_t n) { return DecimalText(n).Cut(6); }

// GetDbfRecord's work: the raw record read, the buffer left as it is.
void ReadRecordBytes(WorkArea& wa, int32_t n) {
  if (n > wa.recordCount || n < 1) {
    RaiseError(err::kBeyondRange,
               "Invalid record number = " + RecordNumberText(n) + " (" + wa.path + ")  [GetDbfRecord]");
  }
  if (RecordActivityHook) RecordActivityHook();
  if (RecordReadHook) RecordReadHook();
  plat::Poll();  // a long walk still answers Ctrl+Break and signals
  wa.eof = false;
  wa.bof = false;

  // Offsets in 64 bits: a large table must never wrap onto another record.
  const uint64_t offset = uint64_t{wa.headerLength} + uint64_t(n - 1) * uint64_t{wa.recordLength};
  ErrorCode = static_cast<uint16_t>(plat::FileSeek(&wa.file, offset));
  if (ErrorCode) {
    wa.eof = true;
    RaiseError(ErrorCode, "File:  " + wa.path + "  [GetDbfRecord]");
  }
  size_t got = 0;
  ErrorCode = static_cast<uint16_t>(plat::FileRead(&wa.file, wa.rawRecord, wa.recordLength, &got));
  if (ErrorCode) {
    RaiseError(ErrorCode, "File:  " + wa.path + "  [GetDbfRecord]");
  }
  if (got < wa.recordLength) {
    RaiseError(err::kUnexpectedEnd, "File:  " + wa.path + "  [GetDbfRecord]");
  }
  wa.recNo = n;
}

// A move's read: the record read becomes the current one, its fields decoded
// as they are asked for.
void MoveTo(WorkArea& wa, int32_t n) {
  ReadRecordBytes(wa, n);
  if (ErrorCode == 0) RecordChanged(wa);
}

}  // namespace

// The buffer keeps the record it holds until DecodeRecord runs, so whatever
// of it is not decoded yet is decoded now, from the raw record that the read
// overwrites.
void GetDbfRecord(WorkArea& wa, int32_t n) {
  DecodeField(wa, 0);
  ReadRecordBytes(wa, n);
}

void GoTop() {
  ErrorCode = 0;
  if (NoDatabaseInUse("GoTop")) return;
  WorkArea& wa = *CurrentWorkArea();
  if (wa.recordCount == 0) return;
  MoveTo(wa, 1);
}

void GoBottom() {
  ErrorCode = 0;
  if (NoDatabaseInUse("GoBottom")) return;
  WorkArea& wa = *CurrentWorkArea();
  if (wa.recordCount == 0) return;
  MoveTo(wa, wa.recordCount);
}

void SKIP(int32_t n) {
  ErrorCode = 0;
  if (NoDatabaseInUse("SKIP()")) return;
  WorkArea& wa = *CurrentWorkArea();

  if (n == 0) {
    if (wa.recordCount > 0 && !wa.eof) MoveTo(wa, wa.recNo);
    return;
  }
  if (n > 0 && wa.eof) {
    RaiseError(err::kBeyondRange, "Database \"" + wa.path + "\" is past EOF." + " [SKIP]");
  }
  if (wa.recordCount == 0) {
    wa.eof = true;
    wa.bof = true;
    RaiseError(err::kBeyondRange, "Database \"" + wa.path + "\" is empty." + " [SKIP]");
  }
  if (n < 0 && wa.bof) return;

  wa.eof = false;
  wa.bof = false;
  int32_t passed = 0;
  bool hitEnd = false;
  do {
    int32_t next;
    if (n > 0) {
      next = wa.recNo + 1;
      if (next > wa.recordCount) {
        hitEnd = true;
        next = wa.recordCount;
      }
    } else {
      next = wa.recNo - 1;
      if (next <= 0) {
        hitEnd = true;
        next = 1;
      }
    }
    MoveTo(wa, next);
    if (ErrorCode) return;
    passed += n > 0 ? 1 : -1;
  } while (passed != n && !hitEnd);

  if (hitEnd && n > 0) {
    wa.recNo = wa.recordCount + 1;
    wa.eof = true;
    ClearRecord();
  } else if (hitEnd) {
    GoTop();
    wa.bof = true;
  }
}

bool dEOF() {
  if (NoDatabaseInUse("dEOF")) return true;
  return CurrentWorkArea()->eof;
}

int32_t RecCount() {
  if (NoDatabaseInUse("RecCount")) return 0;
  return CurrentWorkArea()->recordCount;
}

int32_t RecNo() {
  if (NoDatabaseInUse("RecNo")) return 0;
  return CurrentWorkArea()->recNo;
}
