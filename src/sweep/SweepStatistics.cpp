#include "sweep/SweepStatistics.h"

#include <algorithm>
#include <cmath>

double Percentile(const std::vector<double>& vSorted, double dPercent) {
  if (vSorted.empty()) return std::nan("");
  const double dRank = static_cast<double>(vSorted.size() - 1) * std::clamp(dPercent, 0.0, 100.0) / 100.0;
  const size_t uLow = static_cast<size_t>(std::floor(dRank));
  if (uLow + 1 >= vSorted.size()) return vSorted.back();
  return vSorted[uLow] + (dRank - static_cast<double>(uLow)) * (vSorted[uLow + 1] - vSorted[uLow]);
}

SSpread SpreadOverRuns(const std::vector<std::vector<double>>& vRuns) {
  size_t uLongest = 0;
  for (const std::vector<double>& vRun : vRuns) uLongest = std::max(uLongest, vRun.size());
  SSpread spread;
  std::vector<double> vAtTick;
  for (size_t t = 0; t < uLongest; ++t) {
    vAtTick.clear();
    for (const std::vector<double>& vRun : vRuns) {
      if (!vRun.empty()) vAtTick.push_back(vRun[std::min(t, vRun.size() - 1)]);
    }
    std::sort(vAtTick.begin(), vAtTick.end());
    spread.vMedian.push_back(Percentile(vAtTick, 50.0));
    spread.vLow.push_back(Percentile(vAtTick, 5.0));
    spread.vHigh.push_back(Percentile(vAtTick, 95.0));
  }
  return spread;
}

SQuantiles QuantilesOf(std::vector<double> vValues) {
  vValues.erase(std::remove_if(vValues.begin(), vValues.end(), [](double d) { return !std::isfinite(d); }),
                vValues.end());
  std::sort(vValues.begin(), vValues.end());
  return {Percentile(vValues, 50.0), Percentile(vValues, 5.0), Percentile(vValues, 95.0)};
}

SSpread SpreadOfPresent(const std::vector<std::vector<double>>& vRuns) {
  size_t uLongest = 0;
  for (const std::vector<double>& vRun : vRuns) uLongest = std::max(uLongest, vRun.size());
  SSpread spread;
  std::vector<double> vAtIndex;
  for (size_t i = 0; i < uLongest; ++i) {
    vAtIndex.clear();
    for (const std::vector<double>& vRun : vRuns) {
      if (i < vRun.size()) vAtIndex.push_back(vRun[i]);
    }
    const SQuantiles quantiles = QuantilesOf(vAtIndex);
    spread.vMedian.push_back(quantiles.dMedian);
    spread.vLow.push_back(quantiles.dLow);
    spread.vHigh.push_back(quantiles.dHigh);
  }
  return spread;
}
