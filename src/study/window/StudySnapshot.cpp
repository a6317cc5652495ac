#include "study/window/StudySnapshot.h"

#include <utility>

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
