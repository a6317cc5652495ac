// The chart helpers whose mistakes a picture hides: round ticks and their labels, and the
// reduction of long series, which must keep every peak and dip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "study/output/ChartCanvas.h"

namespace {

TEST(ChartCanvasTest, AxesGetRoundTicksWithReadableLabels) {
  struct SCase {
    double dLow, dHigh;
    int iTargetTicks;
    bool bRoundOut, bWhole;
    double dMax;                       // the end of the axis
    std::vector<std::string> vLabels;  // of every tick
  };
  const SCase cases[] = {
      {0, 48700, 6, true, true, 50000, {"0", "10k", "20k", "30k", "40k", "50k"}},
      {0, 8700, 6, true, true, 10000, {"0", "2k", "4k", "6k", "8k", "10k"}},
      {0, 3, 6, true, true, 3, {"0", "1", "2", "3"}},
      {0, 0, 6, true, true, 1, {"0", "1"}},  // zero humans
      {0, 7200, 5, true, true, 8000, {"0", "2,000", "4,000", "6,000", "8,000"}},
      {0, 1.9e6, 4, true, true, 2e6, {"0", "0.5M", "1.0M", "1.5M", "2.0M"}},
      {0, 99.75, 10, false, false, 99.75, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}},
      {0, 0.75, 4, false, false, 0.75, {"0", "0.2", "0.4", "0.6"}},
      {-30, 70, 5, true, false, 80, {"-40", "-20", "0", "20", "40", "60", "80"}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dLow) + ".." + std::to_string(c.dHigh));
    const SChartAxis axis = MakeAxis(c.dLow, c.dHigh, c.iTargetTicks, c.bRoundOut, c.bWhole);
    EXPECT_DOUBLE_EQ(axis.dMax, c.dMax);
    std::vector<std::string> vLabels;
    for (double dTick : axis.vTicks) vLabels.push_back(FormatTick(dTick, axis));
    EXPECT_EQ(vLabels, c.vLabels);
  }
  EXPECT_EQ(FormatCount(0), "0");
  EXPECT_EQ(FormatCount(1234567), "1,234,567");
  EXPECT_EQ(FormatCount(UINT64_MAX), "18,446,744,073,709,551,615");
}

// A sweep's legend names a setting by all its swept keys: broken after commas, never cut mid-key
// when a key fits a line.
TEST(ChartCanvasTest, LegendNamesWrapAfterTheirCommas) {
  cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* pCr = cairo_create(pSurface);
  SetFont(pCr, 12.0);
  const std::string strKey1 = "TestDelayCycles=0.5", strKey2 = "TraceContacts=90";
  const double dRoom = std::max(TextWidth(pCr, strKey1 + ","), TextWidth(pCr, strKey2)) + 1.0;
  EXPECT_EQ(LegendLines(pCr, strKey1 + ", " + strKey2, dRoom), (std::vector<std::string>{strKey1 + ",", strKey2}));
  EXPECT_EQ(LegendLines(pCr, strKey1 + ", " + strKey2, 1000.0), (std::vector<std::string>{strKey1 + ", " + strKey2}));
  const std::vector<std::string> vCut = LegendLines(pCr, "IsolateSick=50", TextWidth(pCr, "Isolate"));
  ASSERT_EQ(vCut.size(), 1u);
  EXPECT_LE(TextWidth(pCr, vCut[0]), TextWidth(pCr, "Isolate"));
  EXPECT_EQ(LegendLines(pCr, "", 50.0), std::vector<std::string>{""});
  cairo_destroy(pCr);
  cairo_surface_destroy(pSurface);
}

// A setting of three or more swept keys that does not fit one line: every key on a line of its
// own, or at most a few lines with the last one shortened, each within the room.
TEST(ChartCanvasTest, LegendNamesOfManyKeysWrapAndEnd) {
  cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* pCr = cairo_create(pSurface);
  SetFont(pCr, 12.0);
  const std::vector<std::string> vKeys = {"Human/InfectionRate=20", "Interventions/IsolateSick=0",
                                          "Country/RateOtherCities=5", "Study/Seed=1"};
  std::string strName;
  for (const std::string& strKey : vKeys) strName += (strName.empty() ? "" : ", ") + strKey;
  double dWidest = 0.0;
  for (const std::string& strKey : vKeys) dWidest = std::max(dWidest, TextWidth(pCr, strKey + ","));
  struct SCase {
    double dRoom;
    size_t uLines;
  };
  // The legend column's room, a room for two keys a line, and one too small for any key.
  const SCase cases[] = {{dWidest + 1.0, 4}, {2.0 * dWidest + 10.0, 2}, {60.0, 4}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.dRoom);
    const std::vector<std::string> vLines = LegendLines(pCr, strName, c.dRoom);
    EXPECT_EQ(vLines.size(), c.uLines);
    for (const std::string& strLine : vLines) EXPECT_LE(TextWidth(pCr, strLine), c.dRoom) << strLine;
  }
  EXPECT_EQ(LegendLines(pCr, strName, dWidest + 1.0)[0], vKeys[0] + ",");
  // Ten keys: no more lines than a legend entry takes, the last ending in "…".
  std::string strTen;
  for (int i = 0; i < 10; ++i) strTen += (i ? ", " : "") + std::string("Key") + std::to_string(i) + "=" + "12345";
  const std::vector<std::string> vTen = LegendLines(pCr, strTen, TextWidth(pCr, "Key0=12345,") + 1.0);
  EXPECT_EQ(vTen.size(), LEGEND_MAX_LINES);
  EXPECT_EQ(vTen.back().substr(vTen.back().size() - 3), "\xE2\x80\xA6");
  cairo_destroy(pCr);
  cairo_surface_destroy(pSurface);
}

TEST(ChartCanvasTest, ReducedSeriesKeepTwoPointsPerColumnAndEveryExtreme) {
  // 80,000 ticks over 800 pixels: a one-tick spike and a one-tick dip in a flat series.
  std::vector<double> vValues(80000, 50.0);
  vValues[12345] = 1000.0;
  vValues[54321] = -7.0;
  const double dX0 = 100.0, dXStep = 800.0 / 80000.0;
  const std::vector<SChartPoint> vLine = ReduceColumns(vValues, dX0, dXStep, REDUCE_MINMAX);
  EXPECT_LE(vLine.size(), 2u * 801u);
  EXPECT_TRUE(std::is_sorted(vLine.begin(), vLine.end(),
                             [](const SChartPoint& a, const SChartPoint& b) { return a.dX < b.dX; }));
  auto has = [](const std::vector<SChartPoint>& v, double dX, double dY) {
    return std::any_of(v.begin(), v.end(), [&](const SChartPoint& p) { return p.dX == dX && p.dY == dY; });
  };
  EXPECT_TRUE(has(vLine, dX0 + 12345 * dXStep, 1000.0));
  EXPECT_TRUE(has(vLine, dX0 + 54321 * dXStep, -7.0));
  const std::vector<SChartPoint> vTop = ReduceColumns(vValues, dX0, dXStep, REDUCE_MAX);
  EXPECT_LE(vTop.size(), 801u);
  EXPECT_TRUE(has(vTop, dX0 + 12345 * dXStep, 1000.0));
  EXPECT_FALSE(has(vTop, dX0 + 54321 * dXStep, -7.0));
  // Fewer ticks than pixels: every tick stays; values that are not numbers are left out.
  const std::vector<double> vShort = {1.0, std::nan(""), 3.0};
  EXPECT_EQ(ReduceColumns(vShort, 0.0, 10.0, REDUCE_MINMAX).size(), 2u);
  EXPECT_TRUE(ReduceColumns({}, 0.0, 1.0, REDUCE_MINMAX).empty());
}

}  // namespace
