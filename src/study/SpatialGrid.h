// CSpatialGrid: the humans of a study run sorted into square cells at least 3 units wide, so the
// humans closer than 3 units to a point are all found in the 3 x 3 cells around it instead of in
// the whole population. Rebuilt by the engine after a tick in which anyone moved; read by the
// engine's parallel loops (reading only) until the next rebuild. The order inside a cell is the
// humans' index order, whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSpatialGrid {
 public:
  // A grid over a square country of side fExtent for uHumans humans: cells of 3 units, or wider
  // when a very large, sparse country would need too many of them.
  CSpatialGrid(float fExtent, size_t uHumans);

  // Sorts the humans by cell; uses up to uThreads threads.
  void Rebuild(const float* pX, const float* pY, size_t uHumans, unsigned uThreads);

  // Calls visit(index, x, y) for every human in the cell of (fX, fY) and the eight around it.
  template <typename FVisit>
  void ForEachNear(float fX, float fY, FVisit&& visit) const {
    const int64_t iCellX = CellOf(fX), iCellY = CellOf(fY);
    for (int64_t y = iCellY - 1; y <= iCellY + 1; ++y) {
      if (y < 0 || y >= iCells) continue;
      const size_t uRow = static_cast<size_t>(y) * static_cast<size_t>(iCells);
      const int64_t x0 = iCellX > 0 ? iCellX - 1 : 0;
      const int64_t x1 = iCellX + 1 < iCells ? iCellX + 1 : iCells - 1;
      // The cells of one row lie one after the other: one run of humans.
      const uint32_t uFirst = vCellStart[uRow + static_cast<size_t>(x0)];
      const uint32_t uEnd = vCellStart[uRow + static_cast<size_t>(x1) + 1];
      for (uint32_t k = uFirst; k < uEnd; ++k) visit(vOrder[k], vSortedX[k], vSortedY[k]);
    }
  }

  float CellSide() const { return fCellSide; }
  int64_t CellsPerSide() const { return iCells; }

 private:
  // The cell column or row of a coordinate; positions off the country fall into the border cells.
  int64_t CellOf(float f) const {
    const float fCell = f * fInverseSide;
    if (!(fCell > 0.0f)) return 0;
    const int64_t i = fCell < static_cast<float>(iCells) ? static_cast<int64_t>(fCell) : iCells - 1;
    return i < iCells ? i : iCells - 1;
  }

  float fCellSide;
  float fInverseSide;
  int64_t iCells;  // per side
  std::vector<uint32_t> vCellStart;  // cells + 1 entries: where each cell's humans begin in vOrder
  std::vector<uint32_t> vOrder;      // human indices, sorted by cell
  std::vector<float> vSortedX, vSortedY;
  std::vector<uint32_t> vCellOfHuman;  // scratch of Rebuild
};
