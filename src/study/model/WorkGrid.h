// CWorkGrid: the humans' work places sorted into the cells of a spatial grid, so that a human's
// co-workers (the humans whose work places lie closer than 3 units to its own) are found in the
// few cells around its work place instead of in the whole population. Work places never move, so
// the grid is built once; it is made only when tracing is on and costs 13 bytes a human (an index,
// a position and an unused mark in cell order) and 4 bytes a cell.
// Threads: the engine's thread builds it; afterwards it is only read, by any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "study/model/SpatialGrid.h"
#include "study/model/StudyState.h"

class CWorkGrid {
 public:
  // Sorts the work places of the state's humans; uses up to uThreads threads.
  CWorkGrid(const SStudyState& state, unsigned uThreads);

  // Appends to *pOut, in index order, the co-workers of uHuman: every human but uHuman and those of
  // [uSkipFirst, uSkipEnd) whose work place is closer than 3 units to uHuman's (the same float test
  // as the infection's closeness).
  void CoWorkers(const SStudyState& state, uint32_t uHuman, uint32_t uSkipFirst, uint32_t uSkipEnd,
                 std::vector<uint32_t>* pOut) const;
  // No human has more co-workers than this (the most humans whose work places share the cells
  // around one's own).
  uint64_t MostCoWorkers() const { return u64MostCoWorkers; }

 private:
  CSpatialGrid grid;
  uint64_t u64MostCoWorkers = 0;
};
