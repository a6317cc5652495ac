// CCountHistory: the counts of every tick of a study run so far, shared by the engine's thread,
// which appends after each tick, and the window, which copies what it has not seen yet to draw
// the live curve. mtxHistory guards vCounts for one append or one copy.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "study/StudyCounts.h"

class CCountHistory {
 public:
  void Append(const SStudyCounts& counts) {
    std::lock_guard<std::mutex> lock(mtxHistory);
    vCounts.push_back(counts);
  }
  // Appends the entries from uFrom on to *pOut; returns the number of entries there are now.
  size_t CopySince(size_t uFrom, std::vector<SStudyCounts>* pOut) const {
    std::lock_guard<std::mutex> lock(mtxHistory);
    if (uFrom < vCounts.size()) pOut->insert(pOut->end(), vCounts.begin() + static_cast<long>(uFrom), vCounts.end());
    return vCounts.size();
  }

 private:
  mutable std::mutex mtxHistory;
  std::vector<SStudyCounts> vCounts;
};
