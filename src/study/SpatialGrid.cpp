#include "study/SpatialGrid.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "study/HugePages.h"

namespace {

// Closeness means a distance below 3 units. Cells of half that hold everyone close to a point in
// the 5 x 5 cells around it: a square of 7.5 units, against 9 for cells of 3 units in 3 x 3.
constexpr float MIN_CELL_SIDE = 1.5f;
constexpr float CLOSE = 3.0f;
// At most this many cells per side (16 M cells in all), whatever the country's size.
constexpr int64_t MAX_CELLS_PER_SIDE = 4096;
// Histograms per thread cost cells x threads counters; more threads than this do not pay.
constexpr unsigned MAX_SORT_THREADS = 8;

}  // namespace

CSpatialGrid::CSpatialGrid(float fExtent, size_t uHumans) {
  const float fSide = std::isfinite(fExtent) && fExtent > MIN_CELL_SIDE ? fExtent : MIN_CELL_SIDE;
  // No more cells than about four per human (at least 2^20 in all), and never more than
  // MAX_CELLS_PER_SIDE a side. When that forces cells wider than 1.5 units, they are made at least
  // 3 wide: a reach of one cell then covers 9 units, where two cells of 2 would cover 10.
  const int64_t iForHumans =
      std::max<int64_t>(1024, static_cast<int64_t>(2.0 * std::sqrt(static_cast<double>(uHumans))));
  const int64_t iLimit = std::min(MAX_CELLS_PER_SIDE, iForHumans);
  const int64_t iFine = static_cast<int64_t>(fSide / MIN_CELL_SIDE);  // cells at least 1.5 wide
  iCells = iFine <= iLimit ? iFine : std::min(iLimit, static_cast<int64_t>(fSide / CLOSE));
  iCells = std::max<int64_t>(1, iCells);
  const float fCellSide = std::max(MIN_CELL_SIDE, fSide / static_cast<float>(iCells));
  // Rounding may leave the last cells a hair short of the country's edge: CellOf puts anything
  // beyond into the border cells.
  fInverseSide = 1.0f / fCellSide;
  vCellStart.assign(static_cast<size_t>(iCells * iCells) + 1, 0);
}

void CSpatialGrid::Sort(const float* pX, const float* pY, size_t uHumans, unsigned uThreads) {
  const size_t uCells = static_cast<size_t>(iCells * iCells);
  const int iThreads = static_cast<int>(std::max(1u, std::min(uThreads, MAX_SORT_THREADS)));
  ResizeOnHugePages(&vOrder, uHumans);
  ResizeOnHugePages(&vSortedX, uHumans);
  ResizeOnHugePages(&vSortedY, uHumans);
  ResizeOnHugePages(&vSortedMark, uHumans);
  // Counts per thread and cell; thread t takes the t-th contiguous block of humans, so offsets
  // taken cell by cell and, within a cell, thread by thread give a sort that keeps index order.
  std::vector<uint32_t> vCounts(static_cast<size_t>(iThreads) * uCells, 0);

#pragma omp parallel num_threads(iThreads)
  {
    const int t = omp_get_thread_num();
    const int iTeam = omp_get_num_threads();
    const size_t uFirst = uHumans * static_cast<size_t>(t) / static_cast<size_t>(iTeam);
    const size_t uEnd = uHumans * static_cast<size_t>(t + 1) / static_cast<size_t>(iTeam);
    uint32_t* pCounts = vCounts.data() + static_cast<size_t>(t) * uCells;
    for (size_t i = uFirst; i < uEnd; ++i) ++pCounts[CellOf(pY[i]) * iCells + CellOf(pX[i])];
#pragma omp barrier
#pragma omp single
    {
      uint32_t uRunning = 0;
      for (size_t c = 0; c < uCells; ++c) {
        vCellStart[c] = uRunning;
        for (int u = 0; u < iTeam; ++u) {
          uint32_t& uCount = vCounts[static_cast<size_t>(u) * uCells + c];
          const uint32_t uHere = uCount;
          uCount = uRunning;  // now the thread's next slot in this cell
          uRunning += uHere;
        }
      }
      vCellStart[uCells] = uRunning;
    }
    for (size_t i = uFirst; i < uEnd; ++i) {
      const uint32_t uSlot = pCounts[CellOf(pY[i]) * iCells + CellOf(pX[i])]++;
      vOrder[uSlot] = static_cast<uint32_t>(i);
      vSortedX[uSlot] = pX[i];
      vSortedY[uSlot] = pY[i];
    }
  }
}
