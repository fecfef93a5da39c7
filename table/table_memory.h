#pragma once
// The heap an open table takes, against the heap budget: every part of it
// looked at once, before any is taken, and held by the open table until it
// goes. Each part is refused as a reservation of its own would be: when the
// largest free block, less the parts before it, is not larger than it.
#include <cstddef>

// The parts, in the order they are taken.
struct TableMemory {
  size_t rawRecord = 0;     // the record length
  size_t fields = 0;        // the field descriptors
  size_t workArea = 0;      // the work area itself
  size_t recordBuffer = 0;  // the record buffer the work area owns (0: the caller's)
};

// The first part the heap would refuse, or none.
enum class MemoryShort : unsigned char { kNone, kRawRecord, kFields, kWorkArea, kRecordBuffer };
MemoryShort CheckTableMemory(const TableMemory& m);
size_t TotalOf(const TableMemory& m);

// Bytes of the heap budget counted as taken for as long as it lives, given
// back when it goes. Move-only.
class HeapReservation {
 public:
  HeapReservation() = default;
  explicit HeapReservation(size_t bytes);
  ~HeapReservation();
  HeapReservation(HeapReservation&& other) noexcept;
  HeapReservation& operator=(HeapReservation&& other) noexcept;
  HeapReservation(const HeapReservation&) = delete;
  HeapReservation& operator=(const HeapReservation&) = delete;

 private:
  size_t bytes_ = 0;
};
