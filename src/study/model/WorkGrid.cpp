#include "study/model/WorkGrid.h"

#include <omp.h>

#include <algorithm>

#include "study/model/OpenMpCpus.h"

CWorkGrid::CWorkGrid(const SStudyState& state, unsigned uThreads) : grid(state.fCountrySize, state.Size()) {
  grid.Rebuild(state.vWorkX.data(), state.vWorkY.data(), state.Size(), uThreads, [](uint32_t) { return uint8_t{0}; });
  grid.ReleaseSortRoom();
  // In cell order, so neighbours ask for the same cells one after the other.
  const float* pX = grid.SortedX();
  const float* pY = grid.SortedY();
  const int64_t iHumans = static_cast<int64_t>(state.Size());
  uint64_t u64Most = 0;
#pragma omp parallel num_threads(std::max(1u, uThreads))
  {
    UnpinThisThread();
#pragma omp for schedule(static) reduction(max : u64Most)
    for (int64_t k = 0; k < iHumans; ++k) {
      uint64_t u64Near = 0;
      grid.ForEachRunNear(pX[k], pY[k], [&](uint32_t uFirst, uint32_t uEnd) { u64Near += uEnd - uFirst; });
      u64Most = std::max(u64Most, u64Near);
    }
  }
  u64MostCoWorkers = u64Most > 0 ? u64Most - 1 : 0;
}

void CWorkGrid::CoWorkers(const SStudyState& state, uint32_t uHuman, uint32_t uSkipFirst, uint32_t uSkipEnd,
                          std::vector<uint32_t>* pOut) const {
  const float fX = state.vWorkX[uHuman], fY = state.vWorkY[uHuman];
  const float* pX = grid.SortedX();
  const float* pY = grid.SortedY();
  const uint32_t* pIndex = grid.SortedIndex();
  const size_t uFirstOut = pOut->size();
  grid.ForEachRunNear(fX, fY, [&](uint32_t uFirst, uint32_t uEnd) {
    for (uint32_t k = uFirst; k < uEnd; ++k) {
      const float fDX = fX - pX[k], fDY = fY - pY[k];
      if (!(fDX * fDX + fDY * fDY < 9.0f)) continue;
      const uint32_t u = pIndex[k];
      if (u != uHuman && (u < uSkipFirst || u >= uSkipEnd)) pOut->push_back(u);
    }
  });
  // The cells give them in cell order; index order does not depend on the grid.
  std::sort(pOut->begin() + static_cast<std::ptrdiff_t>(uFirstOut), pOut->end());
}
