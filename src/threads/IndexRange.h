// Index ranges of the human vector handed to worker and scan threads.
#pragma once

#include <cmath>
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

// The population split into T consecutive chunks, as both the simulation workers and the scans of
// a sickness step share it out: the chunk length is N / T in float, rounded halves away from zero.
inline uint64_t ChunkLength(uint64_t u64Humans, uint64_t u64Chunks) {
  return static_cast<uint64_t>(roundf(static_cast<float>(u64Humans) / static_cast<float>(u64Chunks)));
}

// Chunk u64Index (0 .. T-1): u64Length humans each, the last chunk taking the rest. Chunks at or
// past the end of the population come out short or empty (unsigned wrap-around is intended: a
// range that ends at 0 stores 2^64 - 1).
inline SIndexRange ChunkRange(uint64_t u64Index, uint64_t u64Humans, uint64_t u64Chunks, uint64_t u64Length) {
  const uint64_t u64End = (u64Index + 1 == u64Chunks) ? u64Humans : (u64Index + 1) * u64Length;
  return SIndexRange{u64Index * u64Length, u64End - 1};
}
