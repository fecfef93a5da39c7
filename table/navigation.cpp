// Moving an open table from record to record.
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

// Where record n (from 1) starts in the file: in 64 bits, so that a large
// table never wraps onto another record.
uint64_t RecordOffset(const WorkArea& wa, int32_t n) {
  return uint64_t{wa.header.headerLength} + uint64_t(n - 1) * uint64_t{wa.header.recordLength};
}

// What every record read does first: the hooks, and the poll that lets a
// long walk still answer Ctrl+Break and signals.
void BeforeRecordRead(const WorkArea& wa) {
  if (const RecordHooks* hooks = wa.hooks) {
    if (hooks->recordActivityHook) hooks->recordActivityHook();
    if (hooks->recordReadHook) hooks->recordReadHook();
  }
  plat::Poll();
}

// The read itself: record n becomes the raw record.
void ReadStoredRecord(WorkArea& wa, int32_t n) {
  const uint16_t length = wa.header.recordLength;
  const uint64_t offset = RecordOffset(wa, n);
  ErrorCode = static_cast<uint16_t>(plat::FileSeek(&wa.file, offset));
  if (ErrorCode) {
    wa.eof = true;
    RaiseError(ErrorCode, "File:  " + wa.path + "  [GetDbfRecord]");
  }
  size_t got = 0;
  ErrorCode = static_cast<uint16_t>(plat::FileReadInPlace(&wa.file, length, wa.rawRecord.data(), &wa.record, &got));
  if (ErrorCode) RaiseError(ErrorCode, "File:  " + wa.path + "  [GetDbfRecord]");
  if (got < length) RaiseError(err::kUnexpectedEnd, "File:  " + wa.path + "  [GetDbfRecord]");
  wa.recNo = n;
}

// GetDbfRecord's work: the raw record read, where the read block holds it
// when it can, the buffer left as it is.
void ReadRecordBytes(WorkArea& wa, int32_t n) {
  if (n > wa.header.recordCount || n < 1) {
    RaiseError(err::kBeyondRange,
               "Invalid record number = " + RecordNumberText(n) + " (" + wa.path + ")  [GetDbfRecord]");
  }
  BeforeRecordRead(wa);
  wa.eof = false;
  wa.bof = false;
  ReadStoredRecord(wa, n);
}

// A move's read: the record read becomes the current one, its fields decoded
// as they are asked for. A failed read has ended the run.
void MoveTo(WorkArea& wa, int32_t n) {
  ReadRecordBytes(wa, n);
  RecordChanged(wa);
}

}  // namespace

// The buffer keeps the record it holds until DecodeRecord runs, so whatever
// of it is not decoded yet is decoded now, from the raw record that the read
// overwrites.
void GetDbfRecord(WorkArea& wa, int32_t n) {
  DecodeField(wa, 0);
  ReadRecordBytes(wa, n);
}

void GoTop(WorkArea& wa) {
  ErrorCode = 0;
  NoDatabaseInUse(wa, "GoTop");
  if (wa.header.recordCount == 0) return;
  MoveTo(wa, 1);
}

void GoBottom(WorkArea& wa) {
  ErrorCode = 0;
  NoDatabaseInUse(wa, "GoBottom");
  if (wa.header.recordCount == 0) return;
  MoveTo(wa, wa.header.recordCount);
}

void SKIP(WorkArea& wa, int32_t n) {
  ErrorCode = 0;
  NoDatabaseInUse(wa, "SKIP()");
  const int32_t count = wa.header.recordCount;

  if (n == 0) {
    if (count > 0 && !wa.eof) MoveTo(wa, wa.recNo);
    return;
  }
  if (n > 0 && wa.eof) {
    RaiseError(err::kBeyondRange, "Database \"" + wa.path + "\" is past EOF." + " [SKIP]");
  }
  if (count == 0) {
    wa.eof = true;
    wa.bof = true;
    RaiseError(err::kBeyondRange, "Database \"" + wa.path + "\" is empty." + " [SKIP]");
  }
  if (n < 0 && wa.bof) return;
  // The step of every walk, meeting no end: the loop below would do the same.
  if (n == 1 && !wa.eof && wa.recNo < count) {
    MoveTo(wa, wa.recNo + 1);
    return;
  }

  wa.eof = false;
  wa.bof = false;
  int32_t passed = 0;
  bool hitEnd = false;
  do {
    int32_t next;
    if (n > 0) {
      next = wa.recNo + 1;
      if (next > count) {
        hitEnd = true;
        next = count;
      }
    } else {
      next = wa.recNo - 1;
      if (next <= 0) {
        hitEnd = true;
        next = 1;
      }
    }
    MoveTo(wa, next);
    passed += n > 0 ? 1 : -1;
  } while (passed != n && !hitEnd);

  if (hitEnd && n > 0) {
    wa.recNo = count + 1;
    wa.eof = true;
    ClearRecord(wa);
  } else if (hitEnd) {
    GoTop(wa);
    wa.bof = true;
  }
}

void SkipOn(WorkArea& wa) {
  // Any step but SKIP's that meets no end, SKIP takes.
  if (wa.file.fd < 0 || wa.eof || wa.recNo < 1 || wa.recNo >= wa.header.recordCount) {
    SKIP(wa, 1);
    return;
  }
  // ReadRecordBytes's work, the next record known to be in range.
  ErrorCode = 0;
  const int32_t next = wa.recNo + 1;
  BeforeRecordRead(wa);
  wa.bof = false;
  if (const uint8_t* bytes; plat::ReadInBlock(&wa.file, RecordOffset(wa, next), wa.header.recordLength, &bytes)) {
    wa.record = bytes;
    wa.recNo = next;
  } else {
    ReadStoredRecord(wa, next);
  }
  RecordChanged(wa);
}

bool dEOF(const WorkArea& wa) {
  NoDatabaseInUse(wa, "dEOF");
  return wa.eof;
}

int32_t RecCount(const WorkArea& wa) {
  NoDatabaseInUse(wa, "RecCount");
  return wa.header.recordCount;
}

int32_t RecNo(const WorkArea& wa) {
  NoDatabaseInUse(wa, "RecNo");
  return wa.recNo;
}
