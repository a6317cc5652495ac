// The sweep chart: its size, a line in each series' colour, series of different cycle lengths
// lined up by cycle, the R panel under it, and odd series drawn without fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "study/output/BandChart.h"
#include "study/output/ChartCanvas.h"
#include "study/output/ChartPicture.h"
#include "support/TestSupport.h"

namespace {

std::vector<SBandSeries> ThreeSeries() {
  std::vector<SBandSeries> vSeries;
  for (int s = 0; s < 3; ++s) {
    SBandSeries series{"rate " + std::to_string(s + 3) + " %", {}, {}, {}, 4};
    for (int t = 0; t < 200; ++t) {
      const double dMedian = (s + 1) * 100.0 * std::exp(-(t - 60.0 * (s + 1)) * (t - 60.0 * (s + 1)) / 800.0);
      series.vMedian.push_back(dMedian);
      series.vLow.push_back(dMedian * 0.8);
      series.vHigh.push_back(dMedian * 1.2 + 5.0);
    }
    // R falling from 2 + s through 1, over the 50 cycles of 4 ticks.
    for (int c = 0; c < 50; ++c) {
      const double dR = (2.0 + s) * std::exp(-c / 15.0);
      series.vRMedian.push_back(dR);
      series.vRLow.push_back(dR * 0.7);
      series.vRHigh.push_back(dR * 1.3);
    }
    vSeries.push_back(series);
  }
  return vSeries;
}

// Pixels of the colour in rows iFirstRow up to iEndRow (not included).
size_t CountColourInRows(const morvex_test::SPicture& picture, const SRgb& rgb, int iFirstRow, int iEndRow) {
  const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  size_t uCount = 0;
  for (int y = iFirstRow; y < iEndRow; ++y) {
    for (int x = 0; x < picture.iWidth; ++x)
      uCount += picture.vPixels[static_cast<size_t>(y * picture.iWidth + x)] == uWanted;
  }
  return uCount;
}

TEST(BandChartTest, PngIs1200By960AndShowsEachSeriesColour) {
  morvex_test::CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteBandChart("sweep", "sick humans", ThreeSeries(), dir.File("band.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("band.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_EQ(picture.iWidth, 1200);
  EXPECT_EQ(picture.iHeight, 960);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(CountColourInRows(picture, CHART_PALETTE[i], 0, BAND_CHART_UPPER_HEIGHT), 0u) << i;
    EXPECT_GT(CountColourInRows(picture, CHART_PALETTE[i], BAND_CHART_UPPER_HEIGHT, picture.iHeight), 0u) << i;
  }
  EXPECT_EQ(CountColour(picture, CHART_PALETTE[3]), 0u);
}

// The longest run of the colour along one row of rows iFirstRow up to iEndRow.
int LongestRowRun(const morvex_test::SPicture& picture, const SRgb& rgb, int iFirstRow, int iEndRow) {
  const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  int iLongest = 0;
  for (int y = iFirstRow; y < iEndRow; ++y) {
    for (int x = 0, iRun = 0; x < picture.iWidth; ++x) {
      iRun = picture.vPixels[static_cast<size_t>(y * picture.iWidth + x)] == uWanted ? iRun + 1 : 0;
      iLongest = std::max(iLongest, iRun);
    }
  }
  return iLongest;
}

TEST(BandChartTest, TheRPanelShowsOnlySeriesWithAnRAndALineAtOne) {
  // The second series has no R at all, the third none but in its first cycle: their colours show
  // in the panel only as much as that cycle's dot.
  std::vector<SBandSeries> vSeries = ThreeSeries();
  vSeries[1].vRMedian.clear();
  vSeries[1].vRLow.clear();
  vSeries[1].vRHigh.clear();
  for (size_t c = 1; c < vSeries[2].vRMedian.size(); ++c) {
    vSeries[2].vRMedian[c] = vSeries[2].vRLow[c] = vSeries[2].vRHigh[c] = std::nan("");
  }
  morvex_test::CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteBandChart("sweep", "sick", vSeries, dir.File("band.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("band.png"));
  ASSERT_TRUE(picture.bOk);
  const int iTop = BAND_CHART_UPPER_HEIGHT, iBottom = picture.iHeight;
  EXPECT_GT(CountColourInRows(picture, CHART_PALETTE[0], iTop, iBottom), 500u);
  EXPECT_EQ(CountColourInRows(picture, CHART_PALETTE[1], iTop, iBottom), 0u);
  EXPECT_LT(CountColourInRows(picture, CHART_PALETTE[2], iTop, iBottom), 30u);
  for (int i = 0; i < 3; ++i) EXPECT_GT(CountColourInRows(picture, CHART_PALETTE[i], 0, iTop), 500u) << i;
  // R = 1 across the whole plot, wider than any text of the same ink.
  EXPECT_GT(LongestRowRun(picture, CHART_INK, iTop, iBottom), picture.iWidth / 2);
  EXPECT_LT(LongestRowRun(picture, CHART_INK, 0, iTop), picture.iWidth / 4);
}

// The rightmost column of the plot holding the colour, below the legend; -1 if none.
int RightmostColumn(const morvex_test::SPicture& picture, const SRgb& rgb) {
  const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  int iRightmost = -1;
  for (size_t i = static_cast<size_t>(picture.iWidth) * 150; i < picture.vPixels.size(); ++i) {
    if (picture.vPixels[i] == uWanted) iRightmost = std::max(iRightmost, static_cast<int>(i % picture.iWidth));
  }
  return iRightmost;
}

TEST(BandChartTest, SeriesOfDifferentCycleLengthsEndAtTheSameCycle) {
  // 20 cycles of 8 and of 32 ticks, at two levels below the top of the plot, so that no line hides
  // another.
  std::vector<SBandSeries> vSeries = {{"short cycles", std::vector<double>(161, 40.0), {}, {}, 8},
                                      {"long cycles", std::vector<double>(641, 20.0), {}, {}, 32}};
  vSeries[1].vMedian[0] = 100.0;
  morvex_test::CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteBandChart("", "", vSeries, dir.File("band.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("band.png"));
  ASSERT_TRUE(picture.bOk);
  const int iShort = RightmostColumn(picture, CHART_PALETTE[0]), iLong = RightmostColumn(picture, CHART_PALETTE[1]);
  EXPECT_GT(iShort, picture.iWidth * 3 / 4);
  EXPECT_NEAR(iShort, iLong, 2);
}

TEST(BandChartTest, OddSeriesAreDrawnWithoutFault) {
  std::vector<std::vector<SBandSeries>> vCases = {{}, {{"", {}, {}, {}}}, {{"one tick", {0.0}, {0.0}, {0.0}}}};
  std::vector<SBandSeries> vOdd = ThreeSeries();
  vOdd[0].vLow.resize(17);  // the band stops where its low edge does
  vOdd[1].vMedian[5] = std::nan("");
  vOdd[1].vHigh[9] = INFINITY;
  vOdd[2].vMedian = {-1e9, 1e9};
  vOdd[2].u64TicksPerCycle = 0;  // counts as 1
  vOdd[0].vRLow.resize(3);       // the R band stops where its low edge does
  vOdd[1].vRMedian[4] = INFINITY;
  vOdd[2].vRHigh = {1e12, -5.0};
  for (int i = 0; i < 12; ++i) vOdd.push_back({"more " + std::to_string(i), {1.0, 2.0}, {}, {}});
  vCases.push_back(vOdd);
  morvex_test::CTempDir dir;
  for (size_t i = 0; i < vCases.size(); ++i) {
    SCOPED_TRACE(i);
    std::string strError;
    ASSERT_TRUE(WriteBandChart("", "", vCases[i], dir.File("odd.png"), &strError)) << strError;
    ASSERT_TRUE(WriteBandChart("", "", vCases[i], dir.File("odd.svg"), &strError)) << strError;
    EXPECT_EQ(morvex_test::LoadPng(dir.File("odd.png")).iHeight, BAND_CHART_HEIGHT);
  }
}

}  // namespace
