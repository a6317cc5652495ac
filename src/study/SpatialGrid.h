// CSpatialGrid: the humans of a study run sorted into square cells at least 3 units wide, so the
// humans closer than 3 units to a point are all found in the 3 x 3 cells around it instead of in
// the whole population. Each human's position and a one-byte mark (for the engine: whether it can
// be infected) are kept in cell order, so a search walks memory forward. Rebuilt by the engine
// after a tick in which anyone moved; between rebuilds the engine's loops read it and change
// marks, each human's mark by the one thread that owns that human. The order inside a cell is the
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

  // Sorts the humans by cell; uses up to uThreads threads. markOf(i) gives human i's mark.
  template <typename FMark>
  void Rebuild(const float* pX, const float* pY, size_t uHumans, unsigned uThreads, FMark&& markOf) {
    Sort(pX, pY, uHumans, uThreads);
    for (size_t k = 0; k < uHumans; ++k) vSortedMark[k] = markOf(vOrder[k]);
  }

  void SetMark(uint32_t uHuman, uint8_t uMark) { vSortedMark[vSlotOfHuman[uHuman]] = uMark; }

  // Calls visitRun(first, end) for each of the (up to three) runs of slots that hold the humans
  // in the cell of (fX, fY) and the eight around it: the cells of one row lie one after the other.
  template <typename FVisitRun>
  void ForEachRunNear(float fX, float fY, FVisitRun&& visitRun) const {
    const int64_t iCellX = CellOf(fX), iCellY = CellOf(fY);
    const int64_t x0 = iCellX > 0 ? iCellX - 1 : 0;
    const int64_t x1 = iCellX + 1 < iCells ? iCellX + 1 : iCells - 1;
    for (int64_t y = iCellY - 1; y <= iCellY + 1; ++y) {
      if (y < 0 || y >= iCells) continue;
      const size_t uRow = static_cast<size_t>(y) * static_cast<size_t>(iCells);
      visitRun(vCellStart[uRow + static_cast<size_t>(x0)], vCellStart[uRow + static_cast<size_t>(x1) + 1]);
    }
  }

  // The humans in cell order: index, position and mark of each slot.
  const uint32_t* SortedIndex() const { return vOrder.data(); }
  const float* SortedX() const { return vSortedX.data(); }
  const float* SortedY() const { return vSortedY.data(); }
  const uint8_t* SortedMark() const { return vSortedMark.data(); }

  float CellSide() const { return fCellSide; }
  int64_t CellsPerSide() const { return iCells; }

 private:
  void Sort(const float* pX, const float* pY, size_t uHumans, unsigned uThreads);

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
  std::vector<uint8_t> vSortedMark;
  std::vector<uint32_t> vSlotOfHuman;  // where each human lies in vOrder; also scratch of Sort
};
