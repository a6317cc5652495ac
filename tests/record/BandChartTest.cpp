// The sweep chart: its size, a line in each series' colour, and odd series drawn without fault.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "record/BandChart.h"
#include "record/ChartCanvas.h"
#include "record/ChartPicture.h"
#include "support/TestSupport.h"

namespace {

std::vector<SBandSeries> ThreeSeries() {
  std::vector<SBandSeries> vSeries;
  for (int s = 0; s < 3; ++s) {
    SBandSeries series{"rate " + std::to_string(s + 3) + " %", {}, {}, {}};
    for (int t = 0; t < 200; ++t) {
      const double dMedian = (s + 1) * 100.0 * std::exp(-(t - 60.0 * (s + 1)) * (t - 60.0 * (s + 1)) / 800.0);
      series.vMedian.push_back(dMedian);
      series.vLow.push_back(dMedian * 0.8);
      series.vHigh.push_back(dMedian * 1.2 + 5.0);
    }
    vSeries.push_back(series);
  }
  return vSeries;
}

TEST(BandChartTest, PngIs1200By700AndShowsEachSeriesColour) {
  morvex_test::CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteBandChart("sweep", "sick humans", 4, ThreeSeries(), dir.File("band.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("band.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_EQ(picture.iWidth, 1200);
  EXPECT_EQ(picture.iHeight, 700);
  for (int i = 0; i < 3; ++i) EXPECT_GT(CountColour(picture, CHART_PALETTE[i]), 0u) << i;
  EXPECT_EQ(CountColour(picture, CHART_PALETTE[3]), 0u);
}

TEST(BandChartTest, OddSeriesAreDrawnWithoutFault) {
  std::vector<std::vector<SBandSeries>> vCases = {{}, {{"", {}, {}, {}}}, {{"one tick", {0.0}, {0.0}, {0.0}}}};
  std::vector<SBandSeries> vOdd = ThreeSeries();
  vOdd[0].vLow.resize(17);  // the band stops where its low edge does
  vOdd[1].vMedian[5] = std::nan("");
  vOdd[1].vHigh[9] = INFINITY;
  vOdd[2].vMedian = {-1e9, 1e9};
  for (int i = 0; i < 12; ++i) vOdd.push_back({"more " + std::to_string(i), {1.0, 2.0}, {}, {}});
  vCases.push_back(vOdd);
  morvex_test::CTempDir dir;
  for (size_t i = 0; i < vCases.size(); ++i) {
    SCOPED_TRACE(i);
    std::string strError;
    ASSERT_TRUE(WriteBandChart("", "", 0, vCases[i], dir.File("odd.png"), &strError)) << strError;
    ASSERT_TRUE(WriteBandChart("", "", 0, vCases[i], dir.File("odd.svg"), &strError)) << strError;
    EXPECT_EQ(morvex_test::LoadPng(dir.File("odd.png")).iHeight, 700);
  }
}

}  // namespace
