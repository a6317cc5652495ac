#include "study/StudySnapshot.h"

#include <cmath>
#include <utility>

CStudySnapshot::CStudySnapshot(size_t uHumans) {
  for (SStudyFrame& frame : aFrames) {
    frame.vPixelX.resize(uHumans);
    frame.vPixelY.resize(uHumans);
    frame.vStatus.resize(uHumans);
  }
}

void CStudySnapshot::Publish() {
  std::lock_guard<std::mutex> lock(mtxFrames);
  std::swap(iBack, iReady);
  bFresh = true;
  bAny = true;
}

bool CStudySnapshot::Taken() {
  std::lock_guard<std::mutex> lock(mtxFrames);
  return !bFresh;
}

const SStudyFrame* CStudySnapshot::Latest() {
  std::lock_guard<std::mutex> lock(mtxFrames);
  if (bFresh) {
    std::swap(iFront, iReady);
    bFresh = false;
  }
  return bAny ? &aFrames[iFront] : nullptr;
}

int16_t PixelOf(float fPosition) {
  if (!(fPosition > -32768.0f)) return -32768;  // also NaN: far off, clipped away
  if (fPosition >= 32767.0f) return 32767;
  return static_cast<int16_t>(fPosition);
}
