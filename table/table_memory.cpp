#include "table/table_memory.h"

#include <utility>

#include "platform/process.h"

MemoryShort CheckTableMemory(const TableMemory& m) {
  const struct {
    size_t bytes;
    MemoryShort shortOf;
  } parts[] = {{m.rawRecord, MemoryShort::kRawRecord},
               {m.fields, MemoryShort::kFields},
               {m.workArea, MemoryShort::kWorkArea},
               {m.recordBuffer, MemoryShort::kRecordBuffer}};
  size_t left = plat::MaxAvail();
  for (const auto& p : parts) {
    if (p.bytes == 0) continue;  // a part the open does not take
    if (left <= p.bytes) return p.shortOf;
    left -= p.bytes;
  }
  return MemoryShort::kNone;
}

size_t TotalOf(const TableMemory& m) { return m.rawRecord + m.fields + m.workArea + m.recordBuffer; }

HeapReservation::HeapReservation(size_t bytes) : bytes_(bytes) { plat::TakeMem(bytes_); }

HeapReservation::~HeapReservation() { plat::GiveBackMem(bytes_); }

HeapReservation::HeapReservation(HeapReservation&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}

HeapReservation& HeapReservation::operator=(HeapReservation&& other) noexcept {
  if (this != &other) {
    plat::GiveBackMem(bytes_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}
