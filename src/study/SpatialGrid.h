// CSpatialGrid: the humans of a study run sorted into square cells (1.5 units wide, or wider in a
// large sparse country), so the humans closer than 3 units to a point are all found in the few
// cells around it (5 x 5 of them) instead of in the whole population. Each human's position and a one-byte mark (for
// the engine: whether it can be infected) are kept in cell order, so a search walks memory forward. Rebuilt by the
// engine after a tick in which anyone moved; between rebuilds the engine's loops read it and change marks, each human's
// mark by the one thread that owns that human. The order inside a cell is the humans' index order, whatever the number
// of threads.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "study/OpenMpCpus.h"

class CSpatialGrid {
 public:
  // A grid over a square country of side fExtent for uHumans humans: cells of 1.5 units, or wider
  // when a very large, sparse country would need too many of them.
  CSpatialGrid(float fExtent, size_t uHumans);

  // Sorts the humans by cell; uses up to uThreads threads. markOf(i) gives human i's mark; it is
  // called on those threads, each for its own block of humans in index order.
  template <typename FMark>
  void Rebuild(const float* pX, const float* pY, size_t uHumans, unsigned uThreads, FMark&& markOf);

  // The marks of humans pHumans[0 .. uCount) (at most MARK_BATCH), whose positions as sorted are
  // pX[h], pY[h], and marks markOf(h). Each is found in its cell, whose humans are in number order:
  // a tick changes few marks, so no slot is kept per human. A cell of a handful is walked; a dense
  // one (thousands in a city crowded into a few units) halved, as walking it for each of the many
  // whose marks a tick there changes made the tick grow with the square of the crowd. Their cells
  // and slots are asked for all at once, so the memory fetches them side by side instead of one
  // after the other.
  static constexpr size_t MARK_BATCH = 64;
  template <typename FMark>
  void SetMarks(const uint32_t* pHumans, size_t uCount, const float* pX, const float* pY, FMark&& markOf) {
    uint32_t aSlot[MARK_BATCH];
    uint32_t aEnd[MARK_BATCH];
    for (size_t j = 0; j < uCount; ++j) {
      const uint32_t h = pHumans[j];
      aSlot[j] = static_cast<uint32_t>(CellOf(pY[h]) * iCells + CellOf(pX[h]));
      __builtin_prefetch(&vCellStart[aSlot[j]]);
    }
    for (size_t j = 0; j < uCount; ++j) {
      aEnd[j] = vCellStart[aSlot[j] + 1];
      aSlot[j] = vCellStart[aSlot[j]];
      __builtin_prefetch(&vOrder[aSlot[j]]);
    }
    constexpr uint32_t WALKED_CELL = 32;
    for (size_t j = 0; j < uCount; ++j) {
      uint32_t uSlot = aSlot[j];
      if (aEnd[j] - uSlot > WALKED_CELL) {
        uSlot = static_cast<uint32_t>(std::lower_bound(vOrder.begin() + uSlot, vOrder.begin() + aEnd[j], pHumans[j]) -
                                      vOrder.begin());
      }
      while (vOrder[uSlot] != pHumans[j]) ++uSlot;
      vSortedMark[uSlot] = markOf(pHumans[j]);
    }
  }

  // Calls visitRun(first, end) for each run of slots that holds humans in a cell within reach of
  // (fX, fY), one run per row of cells: the cells of one row lie one after the other. Everyone
  // closer than 3 units is in these runs.
  template <typename FVisitRun>
  void ForEachRunNear(float fX, float fY, FVisitRun&& visitRun) const {
    // The cells of the points a little more than 3 units away: the cell of a coordinate never
    // decreases as the coordinate grows, so whoever passes the closeness test lies in between.
    const int64_t x0 = CellOf(fX - SEARCH_REACH), x1 = CellOf(fX + SEARCH_REACH);
    const int64_t y0 = CellOf(fY - SEARCH_REACH), y1 = CellOf(fY + SEARCH_REACH);
    for (int64_t y = y0; y <= y1; ++y) {
      const size_t uRow = static_cast<size_t>(y) * static_cast<size_t>(iCells);
      visitRun(vCellStart[uRow + static_cast<size_t>(x0)], vCellStart[uRow + static_cast<size_t>(x1) + 1]);
    }
  }

  // Calls visitCell(first, end) for each cell within reach of (fX, fY), row after row: the slots
  // of a cell hold its humans in number order.
  template <typename FVisitCell>
  void ForEachCellNear(float fX, float fY, FVisitCell&& visitCell) const {
    const int64_t x0 = CellOf(fX - SEARCH_REACH), x1 = CellOf(fX + SEARCH_REACH);
    const int64_t y0 = CellOf(fY - SEARCH_REACH), y1 = CellOf(fY + SEARCH_REACH);
    for (int64_t y = y0; y <= y1; ++y) {
      const size_t uRow = static_cast<size_t>(y) * static_cast<size_t>(iCells);
      for (size_t x = static_cast<size_t>(x0); x <= static_cast<size_t>(x1); ++x) {
        visitCell(vCellStart[uRow + x], vCellStart[uRow + x + 1]);
      }
    }
  }

  // Frees the sorted humans (at the end of a run); a Rebuild makes them again.
  void Release() {
    for (auto* pVector : {&vOrder, &vSortCounts}) std::vector<uint32_t>().swap(*pVector);
    for (auto* pVector : {&vSortedX, &vSortedY}) std::vector<float>().swap(*pVector);
    std::vector<uint8_t>().swap(vSortedMark);
  }

  // The humans in cell order: index, position and mark of each slot.
  const uint32_t* SortedIndex() const { return vOrder.data(); }
  const float* SortedX() const { return vSortedX.data(); }
  const float* SortedY() const { return vSortedY.data(); }
  const uint8_t* SortedMark() const { return vSortedMark.data(); }
  // The marks to set slot by slot, each slot by one thread only, while nobody reads them.
  uint8_t* MutableSortedMark() { return vSortedMark.data(); }

 private:
  // Closeness is a distance below 3 units, tested in float; the search reaches a bit further.
  static constexpr float SEARCH_REACH = 3.01f;

  // Room for uHumans sorted humans and *pCounts, zeroed, per thread and cell; the threads for a sort.
  int PrepareSort(size_t uHumans, unsigned uThreads, std::vector<uint32_t>* pCounts);
  // After each thread has counted its block: the cells' starts, and each count turned into the
  // slot where that thread's next human of that cell goes.
  void PlaceCounts(int iTeam, std::vector<uint32_t>* pCounts);

  // The cell column or row of a coordinate; positions off the country fall into the border cells.
  int64_t CellOf(float f) const {
    const float fCell = f * fInverseSide;
    if (!(fCell > 0.0f)) return 0;
    const int64_t i = fCell < static_cast<float>(iCells) ? static_cast<int64_t>(fCell) : iCells - 1;
    return i < iCells ? i : iCells - 1;
  }

  float fInverseSide;
  int64_t iCells;                    // per side
  std::vector<uint32_t> vCellStart;  // cells + 1 entries: where each cell's humans begin in vOrder
  std::vector<uint32_t> vOrder;      // human indices, sorted by cell
  std::vector<float> vSortedX, vSortedY;
  std::vector<uint8_t> vSortedMark;
  // The sort's counts, per thread and cell (at most 16 M cells a thread): kept from sort to sort,
  // as a country's megabytes taken anew would come from the kernel page by page every time.
  std::vector<uint32_t> vSortCounts;
};

// Counts per thread and cell; thread t takes the t-th contiguous block of humans, so offsets taken
// cell by cell and, within a cell, thread by thread give a sort that keeps index order. The marks
// are made as the humans are placed: each thread reads its own humans in order, where reading them
// slot by slot afterwards would jump about the arrays.
template <typename FMark>
void CSpatialGrid::Rebuild(const float* pX, const float* pY, size_t uHumans, unsigned uThreads, FMark&& markOf) {
  const int iThreads = PrepareSort(uHumans, uThreads, &vSortCounts);
  const size_t uCells = static_cast<size_t>(iCells * iCells);
#pragma omp parallel num_threads(iThreads)
  {
    UnpinThisThread();
    const int t = omp_get_thread_num();
    const int iTeam = omp_get_num_threads();
    const size_t uFirst = uHumans * static_cast<size_t>(t) / static_cast<size_t>(iTeam);
    const size_t uEnd = uHumans * static_cast<size_t>(t + 1) / static_cast<size_t>(iTeam);
    uint32_t* pCounts = vSortCounts.data() + static_cast<size_t>(t) * uCells;
    for (size_t i = uFirst; i < uEnd; ++i) ++pCounts[CellOf(pY[i]) * iCells + CellOf(pX[i])];
#pragma omp barrier
#pragma omp single
    PlaceCounts(iTeam, &vSortCounts);
    for (size_t i = uFirst; i < uEnd; ++i) {
      const uint32_t uSlot = pCounts[CellOf(pY[i]) * iCells + CellOf(pX[i])]++;
      vOrder[uSlot] = static_cast<uint32_t>(i);
      vSortedX[uSlot] = pX[i];
      vSortedY[uSlot] = pY[i];
      vSortedMark[uSlot] = markOf(static_cast<uint32_t>(i));
    }
  }
}
