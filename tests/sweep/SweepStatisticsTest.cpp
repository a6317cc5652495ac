// Percentiles by linear interpolation between closest ranks, the spread of runs of different
// lengths, and quantiles of figures some runs do not have.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "sweep/SweepStatistics.h"

namespace {

struct SPercentileCase {
  std::vector<double> vSorted;
  double dPercent;
  double dExpected;
};

void PrintTo(const SPercentileCase& c, std::ostream* pOut) {
  *pOut << "P" << c.dPercent << " of";
  for (double d : c.vSorted) *pOut << " " << d;
}

class PercentileTest : public ::testing::TestWithParam<SPercentileCase> {};

TEST_P(PercentileTest, InterpolatesBetweenClosestRanks) {
  EXPECT_NEAR(Percentile(GetParam().vSorted, GetParam().dPercent), GetParam().dExpected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PercentileTest,
    ::testing::Values(SPercentileCase{{7}, 5, 7}, SPercentileCase{{7}, 95, 7}, SPercentileCase{{1, 2, 3}, 50, 2},
                      SPercentileCase{{1, 2, 3, 4}, 50, 2.5}, SPercentileCase{{1, 2, 3, 4}, 0, 1},
                      SPercentileCase{{1, 2, 3, 4}, 100, 4}, SPercentileCase{{1, 2, 3}, 5, 1.1},
                      SPercentileCase{{1, 2, 3}, 95, 2.9}, SPercentileCase{{0, 10}, 25, 2.5},
                      SPercentileCase{{10, 20, 30, 40, 50}, 5, 12}, SPercentileCase{{10, 20, 30, 40, 50}, 95, 48},
                      SPercentileCase{{3, 3, 3, 9}, 50, 3},
                      // 21 values 0..20: the 5th and 95th percentile fall on ranks 1 and 19 exactly.
                      SPercentileCase{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 5, 1},
                      SPercentileCase{
                          {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 95, 19}));

TEST(PercentileTest, OfNothingIsNotANumber) { EXPECT_TRUE(std::isnan(Percentile({}, 50))); }

TEST(SpreadTest, ARunThatEndedEarlyKeepsItsLastValue) {
  // Three runs of 4, 2 and 1 ticks: at tick 3 the short ones count with 20 and 100.
  const SSpread spread = SpreadOverRuns({{0, 10, 20, 30}, {5, 20}, {100}});
  ASSERT_EQ(spread.vMedian.size(), 4u);
  const std::vector<double> vMedian = {5, 20, 20, 30};
  const std::vector<double> vLow = {0.5, 11, 20, 21};
  const std::vector<double> vHigh = {90.5, 92, 92, 93};
  for (size_t t = 0; t < 4; ++t) {
    EXPECT_NEAR(spread.vMedian[t], vMedian[t], 1e-9) << "tick " << t;
    EXPECT_NEAR(spread.vLow[t], vLow[t], 1e-9) << "tick " << t;
    EXPECT_NEAR(spread.vHigh[t], vHigh[t], 1e-9) << "tick " << t;
  }
}

TEST(SpreadTest, OrderOfTheRunsDoesNotMatter) {
  const SSpread a = SpreadOverRuns({{1, 9}, {4, 2}, {7, 7}});
  const SSpread b = SpreadOverRuns({{7, 7}, {1, 9}, {4, 2}});
  EXPECT_EQ(a.vMedian, b.vMedian);
  EXPECT_EQ(a.vLow, b.vLow);
  EXPECT_EQ(a.vHigh, b.vHigh);
  EXPECT_EQ(a.vMedian, (std::vector<double>{4, 7}));
}

struct SQuantilesCase {
  std::vector<double> vValues;  // in any order, NaN for a run without the figure
  SQuantiles expected;
};

void PrintTo(const SQuantilesCase& c, std::ostream* pOut) {
  *pOut << "quantiles of";
  for (double d : c.vValues) *pOut << " " << d;
}

class QuantilesTest : public ::testing::TestWithParam<SQuantilesCase> {};

// NaN == NaN here: a figure no run has must stay without a value.
void ExpectSame(double dActual, double dExpected, const char* szWhat) {
  if (std::isnan(dExpected)) {
    EXPECT_TRUE(std::isnan(dActual)) << szWhat << " " << dActual;
  } else {
    EXPECT_NEAR(dActual, dExpected, 1e-9) << szWhat;
  }
}

TEST_P(QuantilesTest, SortsAndLeavesOutRunsWithoutTheFigure) {
  const SQuantiles quantiles = QuantilesOf(GetParam().vValues);
  ExpectSame(quantiles.dMedian, GetParam().expected.dMedian, "median");
  ExpectSame(quantiles.dLow, GetParam().expected.dLow, "5th percentile");
  ExpectSame(quantiles.dHigh, GetParam().expected.dHigh, "95th percentile");
}

const double kNan = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Table, QuantilesTest,
    ::testing::Values(SQuantilesCase{{3, 1, 2}, {2, 1.1, 2.9}}, SQuantilesCase{{kNan, 3, kNan, 1, 2}, {2, 1.1, 2.9}},
                      SQuantilesCase{{50, 10, 40, 20, 30}, {30, 12, 48}}, SQuantilesCase{{kNan, 7}, {7, 7, 7}},
                      SQuantilesCase{{1.5, 0.5}, {1, 0.55, 1.45}}, SQuantilesCase{{INFINITY, 4, 2}, {3, 2.1, 3.9}},
                      SQuantilesCase{{kNan, kNan}, {kNan, kNan, kNan}}, SQuantilesCase{{}, {kNan, kNan, kNan}}));

TEST(SpreadTest, OfPresentValuesCountsNoRunPastItsEndNorAtItsGaps) {
  // Cycle 0: all three; cycle 1: the second has none; cycle 2: only the first is that long;
  // cycle 3: the only run that long has none there.
  const SSpread spread = SpreadOfPresent({{1, 2, 4, kNan}, {3, kNan}, {5, 6}});
  ASSERT_EQ(spread.vMedian.size(), 4u);
  const std::vector<double> vMedian = {3, 4, 4, kNan};
  const std::vector<double> vLow = {1.2, 2.2, 4, kNan};
  const std::vector<double> vHigh = {4.8, 5.8, 4, kNan};
  for (size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    ExpectSame(spread.vMedian[c], vMedian[c], "median");
    ExpectSame(spread.vLow[c], vLow[c], "5th percentile");
    ExpectSame(spread.vHigh[c], vHigh[c], "95th percentile");
  }
  EXPECT_TRUE(SpreadOfPresent({}).vMedian.empty());
}

}  // namespace
