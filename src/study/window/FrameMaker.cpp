#include "study/window/FrameMaker.h"

#include <omp.h>

#include <algorithm>

#include "study/model/OpenMpCpus.h"
#include "study/model/StatusPalette.h"
#include "world/Humans.h"

namespace {

// The count column of each living status (out of range counts as dead).
constexpr int COLUMN_OF_STATUS[6] = {STUDY_DEAD, STUDY_HEALTHY, STUDY_CURED, STUDY_INFECTED, STUDY_SICK, STUDY_DEAD};

// A block of humans for thread t of iTeam.
struct SBlock {
  int64_t iFirst, iEnd;
};
SBlock BlockOf(int64_t iHumans, int t, int iTeam) { return {iHumans * t / iTeam, iHumans * (t + 1) / iTeam}; }

// Without branches, so that a pass over every human goes several at a time.
bool DotInView(const SViewRect& rect, float fX, float fY) {
  const double dPx = (fX - rect.dLeft) * rect.dScale, dPy = (fY - rect.dTop) * rect.dScale;
  const double dMargin = CFrameMaker::MARGIN;
  return (dPx >= -dMargin) & (dPx < rect.iWidth + dMargin) & (dPy >= -dMargin) & (dPy < rect.iHeight + dMargin);
}

// The pixel a human stands on, or -1 outside the view.
int64_t PixelIndex(const SViewRect& rect, float fX, float fY) {
  const double dPx = (fX - rect.dLeft) * rect.dScale, dPy = (fY - rect.dTop) * rect.dScale;
  if (!(dPx >= 0.0 && dPx < rect.iWidth && dPy >= 0.0 && dPy < rect.iHeight)) return -1;
  return static_cast<int64_t>(dPy) * rect.iWidth + static_cast<int64_t>(dPx);
}

}  // namespace

void CFrameMaker::Make(const SStudyState& state, const SViewRect& rect, unsigned uThreads, SStudyFrame* pFrame) {
  const int iThreads = static_cast<int>(std::max(1u, uThreads));
  const int64_t iHumans = static_cast<int64_t>(state.Size());
  vInView.assign(static_cast<size_t>(iThreads), 0);
#pragma omp parallel num_threads(iThreads)
  {
    UnpinThisThread();
    const int t = omp_get_thread_num();
    const SBlock block = BlockOf(iHumans, t, omp_get_num_threads());
    uint64_t u64InView = 0;
    const float* pX = state.vX.data();
    const float* pY = state.vY.data();
#pragma omp simd reduction(+ : u64InView)
    for (int64_t i = block.iFirst; i < block.iEnd; ++i) u64InView += DotInView(rect, pX[i], pY[i]);
    vInView[static_cast<size_t>(t)] = u64InView;
  }
  uint64_t u64InView = 0;
  for (uint64_t u64 : vInView) u64InView += u64;
  pFrame->rect = rect;
  const double dPixels = static_cast<double>(rect.iWidth) * static_cast<double>(rect.iHeight);
  pFrame->bMix = static_cast<double>(u64InView) > DOTS_PER_PIXEL * dPixels;
  if (pFrame->bMix) {
    CountMix(state, rect, iThreads, pFrame);
  } else {
    ListDots(state, rect, iThreads, pFrame);
  }
}

// Each thread writes the dots of its block after those of the blocks before it: index order.
// When everybody is in view (the whole country, as a video always shows it), the blocks are copied
// as they are.
void CFrameMaker::ListDots(const SStudyState& state, const SViewRect& rect, int iThreads, SStudyFrame* pFrame) {
  std::vector<uint64_t> vOffset(vInView.size() + 1, 0);
  for (size_t t = 0; t < vInView.size(); ++t) vOffset[t + 1] = vOffset[t] + vInView[t];
  pFrame->vDotX.resize(vOffset.back());
  pFrame->vDotY.resize(vOffset.back());
  pFrame->vDotStatus.resize(vOffset.back());
  pFrame->vMix.clear();
  const int64_t iHumans = static_cast<int64_t>(state.Size());
  const bool bEverybody = vOffset.back() == state.Size();
#pragma omp parallel num_threads(iThreads)
  {
    UnpinThisThread();
    const int t = omp_get_thread_num();
    const SBlock block = BlockOf(iHumans, t, omp_get_num_threads());
    if (bEverybody) {
      const size_t uFirst = static_cast<size_t>(block.iFirst), uCount = static_cast<size_t>(block.iEnd - block.iFirst);
      std::copy_n(state.vX.begin() + uFirst, uCount, pFrame->vDotX.begin() + uFirst);
      std::copy_n(state.vY.begin() + uFirst, uCount, pFrame->vDotY.begin() + uFirst);
      std::copy_n(state.vStatus.begin() + uFirst, uCount, pFrame->vDotStatus.begin() + uFirst);
    } else {
      uint64_t u64Next = vOffset[static_cast<size_t>(t)];
      for (int64_t i = block.iFirst; i < block.iEnd; ++i) {
        if (!DotInView(rect, state.vX[i], state.vY[i])) continue;
        pFrame->vDotX[u64Next] = state.vX[i];
        pFrame->vDotY[u64Next] = state.vY[i];
        pFrame->vDotStatus[u64Next] = state.vStatus[i];
        ++u64Next;
      }
    }
  }
}

// Each thread counts its block into counts of its own (the first into the frame's), then the
// counts are added up pixel by pixel.
void CFrameMaker::CountMix(const SStudyState& state, const SViewRect& rect, int iThreads, SStudyFrame* pFrame) {
  const size_t uCells = static_cast<size_t>(rect.iWidth) * static_cast<size_t>(rect.iHeight) * STUDY_COUNT_SERIES;
  pFrame->vDotX.clear();
  pFrame->vDotY.clear();
  pFrame->vDotStatus.clear();
  vCounts.resize(static_cast<size_t>(iThreads - 1));
  const int64_t iHumans = static_cast<int64_t>(state.Size());
  int iTeam = 1;
#pragma omp parallel num_threads(iThreads)
  {
    UnpinThisThread();
    const int t = omp_get_thread_num();
    if (t == 0) iTeam = omp_get_num_threads();
    std::vector<uint32_t>& vOwn = t == 0 ? pFrame->vMix : vCounts[static_cast<size_t>(t - 1)];
    vOwn.assign(uCells, 0);
    const SBlock block = BlockOf(iHumans, t, omp_get_num_threads());
    for (int64_t i = block.iFirst; i < block.iEnd; ++i) {
      const int64_t iPixel = PixelIndex(rect, state.vX[i], state.vY[i]);
      if (iPixel < 0) continue;
      const uint8_t uStatus = state.vStatus[i] <= 5 ? state.vStatus[i] : 0;
      ++vOwn[static_cast<size_t>(iPixel) * STUDY_COUNT_SERIES + static_cast<size_t>(COLUMN_OF_STATUS[uStatus])];
    }
#pragma omp barrier
#pragma omp for schedule(static)
    for (int64_t k = 0; k < static_cast<int64_t>(uCells); ++k) {
      for (int u = 1; u < iTeam; ++u) pFrame->vMix[static_cast<size_t>(k)] += vCounts[static_cast<size_t>(u - 1)][k];
    }
  }
}
