#include "study/SpatialGrid.h"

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

int CSpatialGrid::PrepareSort(size_t uHumans, unsigned uThreads, std::vector<uint32_t>* pCounts) {
  const size_t uCells = static_cast<size_t>(iCells * iCells);
  const int iThreads = static_cast<int>(std::max(1u, std::min(uThreads, MAX_SORT_THREADS)));
  ResizeOnHugePages(&vOrder, uHumans);
  ResizeOnHugePages(&vSortedX, uHumans);
  ResizeOnHugePages(&vSortedY, uHumans);
  ResizeOnHugePages(&vSortedMark, uHumans);
  pCounts->assign(static_cast<size_t>(iThreads) * uCells, 0);
  return iThreads;
}

void CSpatialGrid::PlaceCounts(int iTeam, std::vector<uint32_t>* pCounts) {
  const size_t uCells = static_cast<size_t>(iCells * iCells);
  uint32_t uRunning = 0;
  for (size_t c = 0; c < uCells; ++c) {
    vCellStart[c] = uRunning;
    for (int u = 0; u < iTeam; ++u) {
      uint32_t& uCount = (*pCounts)[static_cast<size_t>(u) * uCells + c];
      const uint32_t uHere = uCount;
      uCount = uRunning;  // now the thread's next slot in this cell
      uRunning += uHere;
    }
  }
  vCellStart[uCells] = uRunning;
}
