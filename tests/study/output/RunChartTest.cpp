// The run chart as a user gets it: a PNG of the layout's size that shows every status, written
// the same way each time; an SVG that is XML with one curve per status; plain errors for paths
// that cannot be written; odd data drawn without fault.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "study/model/StatusPalette.h"
#include "study/output/ChartCanvas.h"
#include "study/output/ChartPicture.h"
#include "study/output/ReproductionPanel.h"
#include "study/output/RunChart.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;

void AppendTick(SRunChartData* pData, const SStudyCounts& counts) {
  uint64_t aValues[STUDY_COUNT_SERIES];
  StatusValues(counts, aValues);
  pData->ticks.Append(aValues);
}

// A small outbreak in which every status is above zero at some tick.
SRunChartData SmallRun(int iCities) {
  SRunChartData data;
  data.strTitle = "test run: 1,000 humans, seed 7";
  data.u64TicksPerCycle = 4;
  for (uint64_t t = 0; t < 120; ++t) {
    SStudyCounts counts;
    counts.u64Sick = t < 60 ? t * 5 : (120 - t) * 5;
    counts.u64Infected = counts.u64Sick / 2;
    counts.u64Dead = t / 4;
    counts.u64Cured = t * 4;
    counts.u64Healthy = 1000 - counts.u64Sick - counts.u64Infected - counts.u64Dead - counts.u64Cured;
    AppendTick(&data, counts);
  }
  for (int i = 0; i < iCities; ++i) {
    SChartCity city{"city " + std::to_string(i), 250, {}};
    for (uint64_t c = 0; c < 30; ++c) city.vSickPerCycle.push_back((c * (i + 1)) % 17);
    data.vCities.push_back(city);
  }
  data.vSpans = {{"closed schools", 20, 70}};
  return data;
}

TEST(RunChartTest, PngHasTheLayoutSizeShowsEveryStatusAndIsTheSameEachTime) {
  struct SCase {
    int iCities;
    int iHeight;  // 640 for the curves, 18 for the row of its measure, 190 per row of four cities, at most four rows
  };
  const SCase cases[] = {{0, 658}, {1, 848}, {4, 848}, {5, 1038}, {16, 1418}, {21, 1418}};
  CTempDir dir;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.iCities);
    EXPECT_EQ(ChartHeight(c.iCities, false, 1), c.iHeight);
    std::string strError;
    ASSERT_TRUE(WriteRunChart(SmallRun(c.iCities), dir.File("a.png"), &strError)) << strError;
    const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("a.png"));
    ASSERT_TRUE(picture.bOk);
    EXPECT_EQ(picture.iWidth, CHART_WIDTH);
    EXPECT_EQ(picture.iHeight, c.iHeight);
    for (int i = 0; i < STUDY_STATUS_COUNT; ++i)
      EXPECT_GT(CountColour(picture, STATUS_COLOURS[i]), 0u) << STATUS_NAMES[i];
  }
  std::string strError;
  ASSERT_TRUE(WriteRunChart(SmallRun(5), dir.File("b.png"), &strError)) << strError;
  ASSERT_TRUE(WriteRunChart(SmallRun(5), dir.File("c.png"), &strError)) << strError;
  EXPECT_EQ(morvex_test::ReadFile(dir.File("b.png")), morvex_test::ReadFile(dir.File("c.png")));
}

// Pixels of a colour in the rows from iTop to iBottom (exclusive).
size_t CountColourInRows(const morvex_test::SPicture& picture, const SRgb& rgb, int iTop, int iBottom) {
  morvex_test::SPicture band = picture;
  band.vPixels.assign(picture.vPixels.begin() + static_cast<ptrdiff_t>(iTop) * picture.iWidth,
                      picture.vPixels.begin() + static_cast<ptrdiff_t>(iBottom) * picture.iWidth);
  return CountColour(band, rgb);
}

TEST(RunChartTest, ThePanelOfRShowsRAndTheInfectionsOfEachPlaceBetweenCurveAndCities) {
  SRunChartData data = SmallRun(4);
  for (uint64_t c = 0; c < 10; ++c) {
    data.cycles.AddPlaces(c, {10 * c, 5, 2});
    SReproductionRow row;
    row.u64Cycle = c;
    row.u64Infected = 10;
    row.u64Caused = 25 - 2 * c;
    row.bComplete = c < 6;
    data.cycles.AddReproduction(row);
  }
  CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteRunChart(data, dir.File("r.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("r.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_EQ(picture.iHeight, ChartHeight(4, true, 1));
  EXPECT_EQ(ChartHeight(4, true, 1),
            CHART_CURVE_HEIGHT + CHART_MEASURE_ROW_HEIGHT + CHART_REPRODUCTION_HEIGHT + CHART_CITY_ROW_HEIGHT);
  const int iTop = ChartHeight(0, false, 1), iBottom = iTop + CHART_REPRODUCTION_HEIGHT;
  for (const SRgb& rgb : {CHART_PALETTE[0], CHART_PALETTE[1], CHART_PALETTE[4], STATUS_COLOURS[STUDY_SICK]}) {
    EXPECT_GT(CountColourInRows(picture, rgb, iTop, iBottom), 20u)
        << int{rgb.r} << "," << int{rgb.g} << "," << int{rgb.b};
  }
  // The small multiples keep their look, only lower down.
  EXPECT_EQ(CountColourInRows(picture, STATUS_COLOURS[STUDY_SICK], iBottom, picture.iHeight),
            CountColourInRows(morvex_test::LoadPng([&] {
                                std::string strPlain = dir.File("p.png"), strIgnored;
                                WriteRunChart(SmallRun(4), strPlain, &strIgnored);
                                return strPlain;
                              }()),
                              STATUS_COLOURS[STUDY_SICK], ChartHeight(0, false, 1), ChartHeight(4, false, 1)));
}

TEST(RunChartTest, SvgIsWellFormedXmlWithAStrokedPathPerStatusAndPlot) {
  CTempDir dir;
  const int iCities = 3;
  const std::string strPath = dir.File("Chart.SVG");
  std::string strError;
  ASSERT_TRUE(WriteRunChart(SmallRun(iCities), strPath, &strError)) << strError;
  const std::string strSvg = morvex_test::ReadFile(strPath);
  EXPECT_EQ(strSvg.rfind("<?xml", 0), 0u);
  EXPECT_NE(strSvg.find("width=\"1200px\" height=\"" + std::to_string(ChartHeight(iCities, false, 1)) + "px\""),
            std::string::npos);
  EXPECT_TRUE(morvex_test::TagsBalance(strSvg));
  // xmllint (Debian package libxml2-utils) checks the rest where it is installed; 77: it is not.
  const morvex_test::SRunResult lint = morvex_test::RunProgram(
      {"/bin/sh", "-c", "command -v xmllint >/dev/null || exit 77; exec xmllint --noout \"$0\"", strPath}, dir.Path(),
      60);
  EXPECT_TRUE(lint.bExited && (lint.iExitStatus == 0 || lint.iExitStatus == 77)) << lint.strStderr;

  const auto strokes = morvex_test::StrokeColours(strSvg);
  for (int i = 0; i < STUDY_STATUS_COUNT; ++i) {
    const SRgb& rgb = STATUS_COLOURS[i];
    const auto it = strokes.find({rgb.r, rgb.g, rgb.b});
    // The infected and the sick have a plot of their own too; the sick count is also each city's line.
    const int iPaths = i == STUDY_SICK ? 2 + iCities : i == STUDY_INFECTED ? 2 : 1;
    EXPECT_EQ(it == strokes.end() ? 0 : it->second, iPaths) << STATUS_NAMES[i];
  }
}

// Rows of the picture from iTop to iBottom (exclusive) that hold the colour left of the legends.
int RowsWithColour(const morvex_test::SPicture& picture, const SRgb& rgb, int iTop, int iBottom) {
  const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  int iRows = 0;
  for (int y = iTop; y < iBottom; ++y) {
    for (int x = 0; x < 980; ++x) {
      if (picture.vPixels[static_cast<size_t>(y * picture.iWidth + x)] == uWanted) {
        ++iRows;
        break;
      }
    }
  }
  return iRows;
}

// 100,000 humans of whom at most 50 are infected or sick: the two curves still take the height
// of a plot, not a pixel or two at the foot of the healthy.
TEST(RunChartTest, TheInfectedAndTheSickHaveAScaleOfTheirOwn) {
  SRunChartData data;
  data.u64TicksPerCycle = 4;
  for (uint64_t t = 0; t < 200; ++t) {
    SStudyCounts counts;
    counts.u64Sick = t < 100 ? t / 2 : (200 - t) / 2;
    counts.u64Infected = counts.u64Sick / 2;
    counts.u64Cured = t;
    counts.u64Healthy = 100000 - counts.u64Sick - counts.u64Infected - counts.u64Cured;
    AppendTick(&data, counts);
  }
  CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteRunChart(data, dir.File("s.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("s.png"));
  ASSERT_TRUE(picture.bOk);
  for (STUDYSTATUS eStatus : {STUDY_INFECTED, STUDY_SICK}) {
    EXPECT_GT(RowsWithColour(picture, STATUS_COLOURS[eStatus], 0, CHART_CURVE_HEIGHT), 40) << STATUS_NAMES[eStatus];
  }
}

// Two measures in force together: each keeps its own colour where they overlap, in a row of its
// own, rather than blending into a tint of neither.
TEST(RunChartTest, OverlappingMeasuresKeepTheirOwnColours) {
  SRunChartData data = SmallRun(0);
  data.vSpans = {{"work places closed", 20, 70}, {"commuting stopped", 50, 100}, {"work places closed", 90, 110}};
  CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteRunChart(data, dir.File("m.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("m.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_EQ(picture.iHeight, ChartHeight(0, false, 2));  // a row for each measure, not for each span
  auto has = [&](int x, const SRgb& rgb) {
    const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
    for (int y = 0; y < picture.iHeight; ++y) {
      if (picture.vPixels[static_cast<size_t>(y * picture.iWidth + x)] == uWanted) return true;
    }
    return false;
  };
  int iBoth = 0, iFirstOnly = 0;
  for (int x = 0; x < 980; ++x) {
    iBoth += has(x, MeasureColour(0)) && has(x, MeasureColour(1));
    iFirstOnly += has(x, MeasureColour(0)) && !has(x, MeasureColour(1));
  }
  EXPECT_GT(iBoth, 50) << "columns where both measures show";
  EXPECT_GT(iFirstOnly, 100) << "columns where only the first does";
}

// Each city's plot reaches up to its own peak, whatever the others' peaks.
TEST(RunChartTest, EachCityIsDrawnOnItsOwnScale) {
  SRunChartData data = SmallRun(0);
  data.vSpans.clear();
  const uint64_t aPeaks[] = {6, 17, 230, 999};
  for (uint64_t u64Peak : aPeaks) {
    SChartCity city{"city", 1000, {}};
    for (uint64_t c = 0; c < 30; ++c) city.vSickPerCycle.push_back(c == 12 ? u64Peak : u64Peak / 3);
    data.vCities.push_back(city);
  }
  CTempDir dir;
  std::string strError;
  ASSERT_TRUE(WriteRunChart(data, dir.File("c.png"), &strError)) << strError;
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("c.png"));
  ASSERT_TRUE(picture.bOk);
  const SRgb& sick = STATUS_COLOURS[STUDY_SICK];
  const uint32_t uSick = (uint32_t{sick.r} << 16) | (uint32_t{sick.g} << 8) | sick.b;
  std::vector<int> vTopRows;
  for (int i = 0; i < 4; ++i) {
    int iTop = -1;
    for (int y = CHART_CURVE_HEIGHT; y < picture.iHeight && iTop < 0; ++y) {
      for (int x = i * 300; x < (i + 1) * 300 && iTop < 0; ++x) {
        if (picture.vPixels[static_cast<size_t>(y * picture.iWidth + x)] == uSick) iTop = y;
      }
    }
    vTopRows.push_back(iTop);
  }
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(vTopRows[i], vTopRows[0], 2) << "peak " << aPeaks[i];
}

// A branch ran on the seed of the run that saved its state up to the loaded tick, on its own after.
TEST(RunChartTest, TheTitleNamesTheSeedsOfABranch) {
  struct SCase {
    SChartSeeds seeds;
    std::string strText;
  };
  const SCase cases[] = {
      {{7, false, 0, 0}, "seed 7"},
      {{2, true, 480, 1}, "seed 1, from tick 480 seed 2"},
      {{1, true, 12000, 1}, "seed 1, loaded at tick 12,000"},
  };
  for (const SCase& c : cases) EXPECT_EQ(ChartSeedText(c.seeds), c.strText);
}

TEST(RunChartTest, AFileThatCannotBeWrittenGivesFalseAndASentenceNamingIt) {
  CTempDir dir;
  struct SCase {
    std::string strPath;
    std::string strWhy;
  };
  const SCase cases[] = {
      {dir.File("missing/chart.png"), "No such file or directory"},
      {dir.File("missing/chart.svg"), "No such file or directory"},
      {dir.Path(), "Is a directory"},
      {"/dev/full", "not a regular file (a device, a pipe or a socket)"},
  };
  for (const SCase& c : cases) {
    std::string strError;
    EXPECT_FALSE(WriteRunChart(SmallRun(2), c.strPath, &strError)) << c.strPath;
    EXPECT_EQ(strError, "cannot write chart " + c.strPath + ": " + c.strWhy);
  }
}

TEST(RunChartTest, DegenerateDataIsDrawnWithoutFault) {
  std::vector<SRunChartData> vCases;
  vCases.push_back({});  // no ticks, no cities
  SRunChartData one;
  AppendTick(&one, {});  // one tick of zero humans
  vCases.push_back(one);
  SRunChartData zero = SmallRun(2);
  zero.ticks = CBoundedSeries(STUDY_COUNT_SERIES, CHART_HISTORY_ENTRIES);
  for (int t = 0; t < 120; ++t) AppendTick(&zero, {});  // all series zero
  zero.u64TicksPerCycle = 0;
  zero.vCities[0].vSickPerCycle.clear();
  zero.vCities[1].vSickPerCycle = {0};
  vCases.push_back(zero);
  SRunChartData odd = SmallRun(20);
  odd.strTitle = std::string(2000, 'W');
  odd.vCities[0].strName = "bad \xff\xfe utf-8 \xe2\x82";  // not UTF-8: shown as '?'
  odd.vCities[1].strName = "";
  odd.vCities[2].u64Population = UINT64_MAX;
  odd.ticks = CBoundedSeries(STUDY_COUNT_SERIES, CHART_HISTORY_ENTRIES);
  for (int t = 0; t < 120; ++t) {
    SStudyCounts counts;
    counts.u64Healthy = t == 3 ? UINT64_MAX : 1000;
    AppendTick(&odd, counts);
  }
  odd.vSpans = {{"backwards", 90, 10}, {"beyond the end", 100, UINT64_MAX}, {"", 0, 1}, {std::string(300, 'x'), 5, 6}};
  for (int i = 0; i < 40; ++i) odd.vSpans.push_back({"span " + std::to_string(i), 0, 1});  // more than the legend holds
  vCases.push_back(odd);

  const int aMeasureRows[] = {0, 0, 1, static_cast<int>(CHART_MAX_MEASURE_ROWS)};  // of each case
  CTempDir dir;
  for (size_t i = 0; i < vCases.size(); ++i) {
    SCOPED_TRACE(i);
    const int iCities = static_cast<int>(std::min<size_t>(vCases[i].vCities.size(), CHART_MAX_CITIES));
    std::string strError;
    ASSERT_TRUE(WriteRunChart(vCases[i], dir.File("d.png"), &strError)) << strError;
    ASSERT_TRUE(WriteRunChart(vCases[i], dir.File("d.svg"), &strError)) << strError;
    const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("d.png"));
    EXPECT_EQ(picture.iWidth, CHART_WIDTH);
    EXPECT_EQ(picture.iHeight, ChartHeight(iCities, false, aMeasureRows[i]));
    EXPECT_TRUE(morvex_test::TagsBalance(morvex_test::ReadFile(dir.File("d.svg"))));
  }
}

// A chart that cannot be written whole (here a file size limit, as a full disk) leaves the file
// that was there before and no stray temporary file; a chart written whole replaces it.
TEST(RunChartTest, AChartIsWrittenWholeOrNotAtAll) {
  CTempDir dir;
  const std::string strPath = dir.File("c.png");
  morvex_test::WriteFile(strPath, "the chart of an earlier run");
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string strError;
    const bool bWritten = WriteRunChart(SmallRun(16), strPath, &strError);
    _exit(!bWritten && strError == "cannot write chart " + strPath + ": File too large" ? 0 : 1);
  }
  int iStatus = -1;
  ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
  EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "the write did not fail as a full disk makes it";
  EXPECT_EQ(morvex_test::ReadFile(strPath), "the chart of an earlier run");
  EXPECT_EQ(morvex_test::RunProgram({"/bin/ls", "-A", dir.Path()}, dir.Path(), 30).strStdout, "c.png\n");

  std::string strError;
  ASSERT_TRUE(WriteRunChart(SmallRun(16), strPath, &strError)) << strError;
  EXPECT_TRUE(morvex_test::LoadPng(strPath).bOk);
  EXPECT_EQ(morvex_test::RunProgram({"/bin/ls", "-A", dir.Path()}, dir.Path(), 30).strStdout, "c.png\n");
}

}  // namespace
