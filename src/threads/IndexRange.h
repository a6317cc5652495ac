// Index ranges of the human vector handed to worker and scan threads.
#pragma once

#include <cstdint>

// An inclusive range. u64Last is stored as the range's end minus 1 in unsigned arithmetic, so an
// empty range that ends at 0 has u64Last = 2^64 - 1.
struct SIndexRange {
  uint64_t u64First;
  uint64_t u64Last;
};

// The end (exclusive) of the indices to visit: u64Last + 1 taken in unsigned arithmetic (so a
// last index of 2^64 - 1 visits nothing), never beyond u64Size. A loop from the first index while
// below this end cannot overflow and never leaves the vector.
inline uint64_t VisitEnd(uint64_t u64Last, uint64_t u64Size) {
  const uint64_t u64End = u64Last + 1;
  return u64End < u64Size ? u64End : u64Size;
}
