// The statistics of a sweep's aggregate: percentiles over the runs of one setting, tick by tick,
// cycle by cycle, or of one figure per run. Pure functions; any thread.
#pragma once

#include <vector>

// Percentile dPercent (0..100) of values sorted in ascending order, by linear interpolation
// between the two closest ranks: with n values the percentile p lies at rank h = (n - 1) p / 100
// counted from 0, and is x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h]). This is the
// default of R, NumPy and spreadsheet PERCENTILE: the 50th percentile is the usual median, 0 and
// 100 are the least and the greatest value. NaN for no values.
double Percentile(const std::vector<double>& vSorted, double dPercent);

// Median and 5th and 95th percentile of several runs' series, one value per tick for as many ticks
// as the longest run has. A run that ended early counts with its last value at the later ticks
// (an outbreak that has died out stays as it ended); an empty series does not count.
struct SSpread {
  std::vector<double> vMedian, vLow, vHigh;
};
SSpread SpreadOverRuns(const std::vector<std::vector<double>>& vRuns);

// Median and 5th and 95th percentile of one figure over several runs, by Percentile. Values that
// are not finite (a run without the figure) are left out; all three are NaN when none is left.
struct SQuantiles {
  double dMedian, dLow, dHigh;
};
SQuantiles QuantilesOf(std::vector<double> vValues);

// The same, index by index, over the runs that have a finite value at that index: unlike
// SpreadOverRuns, a run shorter than another does not count past its end, since a figure such as
// a cycle's R has no last value to carry on. NaN at an index where no run has a value.
SSpread SpreadOfPresent(const std::vector<std::vector<double>>& vRuns);
