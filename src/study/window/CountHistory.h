// CCountHistory: the counts of every tick of a study run so far, at a bounded resolution (see
// CBoundedSeries), shared by the engine's thread, which appends after each tick, and the window,
// which takes a copy whenever it has grown to draw the live curve. mtxHistory guards series for
// one append or one copy.
#pragma once

#include <cstdint>
#include <mutex>

#include "study/model/StudyCounts.h"
#include "study/state/BoundedSeries.h"

// Entries the window's curve keeps: a few times the width of the curve in the panel.
constexpr size_t COUNT_HISTORY_ENTRIES = 2048;

class CCountHistory {
 public:
  CCountHistory() : series(STUDY_COUNT_SERIES, COUNT_HISTORY_ENTRIES) {}

  void Append(const SStudyCounts& counts) {
    uint64_t aValues[STUDY_COUNT_SERIES];
    StatusValues(counts, aValues);
    std::lock_guard<std::mutex> lock(mtxHistory);
    series.Append(aValues);
  }
  // Copies the history to *pOut when it holds more ticks than *pOut; returns whether it did.
  bool CopyIfLonger(CBoundedSeries* pOut) const {
    std::lock_guard<std::mutex> lock(mtxHistory);
    if (series.Steps() <= pOut->Steps()) return false;
    *pOut = series;
    return true;
  }

 private:
  mutable std::mutex mtxHistory;
  CBoundedSeries series;
};
