// The chart of a parameter sweep: for each series (one setting of the swept parameter) the median
// over its runs as a line and the low-high range as a translucent band of the same colour, over
// simulated cycles, with axes, a legend and a title line; under it, on the same cycles, a panel of
// R per cycle drawn the same way, with a thin line at R = 1. 1200 x 960 pixels, the upper plot as
// in a chart of 1200 x 700 alone; PNG, or SVG when the file name ends in ".svg" (any letter case).
// Series i takes CHART_PALETTE[i % CHART_PALETTE_SIZE]. However long the series, at most two points
// per pixel column are drawn of each line and band edge.
// Any one thread may call it; it keeps no state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int BAND_CHART_WIDTH = 1200;
constexpr int BAND_CHART_HEIGHT = 960;
constexpr int BAND_CHART_UPPER_HEIGHT = 700;  // the band plot and its labels; the R panel lies below

// One value per tick. The band is drawn where both vLow and vHigh have values; the vectors may
// differ in length or be empty. Each series lies on the cycle axis by its own ticks per cycle, so
// settings of different cycle lengths line up by cycle (0 counts as 1). vRMedian, vRLow and vRHigh
// hold one value per cycle for the R panel, NaN for a cycle without one (left out of the line and
// the band), and may be empty.
struct SBandSeries {
  std::string strName;
  std::vector<double> vMedian, vLow, vHigh;
  uint64_t u64TicksPerCycle = 1;
  std::vector<double> vRMedian = {}, vRLow = {}, vRHigh = {};
  // The tick of vMedian[0]: runs loaded from a saved state may begin there (R begins at cycle 0).
  uint64_t u64FirstTick = 0;
};

// Writes the chart. True when the whole file was written; false (and *pError says why, in words
// for a user) otherwise.
bool WriteBandChart(const std::string& strTitle, const std::string& strYTitle, const std::vector<SBandSeries>& vSeries,
                    const std::string& strPath, std::string* pError);
