#include "study/run/ThreadTuner.h"

#include <algorithm>

CThreadTuner::CThreadTuner(unsigned uMostIn) : uMost(std::max(1u, uMostIn)), uCurrent(uMost) {}

void CThreadTuner::TickTook(double dSeconds, double dNow) {
  if (uMost == 1) return;
  if (dNextTryAt < 0.0) dNextTryAt = dNow + dWait;
  if (ePhase == PHASE_RUN) {
    if (dNow < dNextTryAt) return;
    // The window before the try: the same threads as so far, measured now.
    ePhase = PHASE_BEFORE;
    u64WindowTicks = 0;
    dWindowSeconds = 0.0;
    return;
  }
  ++u64WindowTicks;
  dWindowSeconds += dSeconds;
  if (dWindowSeconds < WINDOW_SECONDS) return;
  if (ePhase == PHASE_BEFORE) {
    StartTry(dNow);
  } else {
    EndTry(dNow);
  }
}

void CThreadTuner::StartTry(double) {
  u64BeforeTicks = u64WindowTicks;
  dBeforeSeconds = dWindowSeconds;
  // Fewer threads when there are more than one, else more; then the other way next time.
  const bool bFewer = uCurrent > 1 && (bTryFewer || uCurrent == uMost);
  uTried = bFewer ? std::max(1u, uCurrent / 2) : std::min(uMost, uCurrent * 2);
  bTryFewer = !bFewer;
  ePhase = PHASE_TRY;
  u64WindowTicks = 0;
  dWindowSeconds = 0.0;
  std::swap(uCurrent, uTried);
}

void CThreadTuner::EndTry(double dNow) {
  const double dBefore = dBeforeSeconds / static_cast<double>(u64BeforeTicks);
  const double dTry = dWindowSeconds / static_cast<double>(u64WindowTicks);
  if (dTry < dBefore * MARGIN) {
    dWait = FIRST_WAIT_SECONDS;  // the machine changed: look again soon
  } else {
    uCurrent = uTried;  // back to the threads before the try
    dWait = std::min(MAX_WAIT_SECONDS, dWait * 2.0);
  }
  ePhase = PHASE_RUN;
  dNextTryAt = dNow + dWait;
}
