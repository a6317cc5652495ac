// The rows of settings.csv from the runs' summaries, their numbers, and the reading of a run's
// reproduction.csv for its R per cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "study/output/StudyRecorder.h"
#include "sweep/SweepReproduction.h"
#include "sweep/SweepSettingsTable.h"

namespace {

const double kNan = std::nan("");

TEST(SweepSettingsTableTest, FiguresAreFormattedWithAtMostFourDecimals) {
  const struct {
    double dValue;
    const char* szText;
  } kCases[] = {{12, "12"},      {12.5, "12.5"},   {1.3125, "1.3125"}, {2.71828, "2.7183"}, {0.00004, "0"},
                {-0.00004, "0"}, {1e6, "1000000"}, {0.1, "0.1"},       {kNan, ""},          {INFINITY, ""}};
  for (const auto& c : kCases) EXPECT_EQ(FormatFigure(c.dValue), c.szText) << c.dValue;
}

// A summary row as a run writes it: seed 7, its peak, infected, dead, R0 and generation interval.
CsvRow Summary(const std::string& strPeak, const std::string& strR0, const std::string& strGeneration) {
  return SplitCsvLine("7,3000,4,48," + strPeak + ",20,900,31,0,0.120,0," + strR0 + "," + strGeneration +
                      ",0.5000,0.3000,0.2000");
}

TEST(SweepSettingsTableTest, RunFiguresAreReadByColumnName) {
  const std::vector<double> vFigures = RunFigures(Summary("140", "1.2500", "9.50"));
  const std::vector<double> vExpected = {1.25, 140, 900, 31, 9.5};
  EXPECT_EQ(vFigures, vExpected);
  const std::vector<double> vEmpty = RunFigures(Summary("x", "", "9.50"));
  EXPECT_TRUE(std::isnan(vEmpty[FIGURE_R0]));
  EXPECT_TRUE(std::isnan(vEmpty[1])) << "a peak that is not a number";
  EXPECT_EQ(vEmpty[FIGURE_GENERATION], 9.5);
}

TEST(SweepSettingsTableTest, HeaderAndRowsGiveEachFiguresMedianAndBand) {
  EXPECT_EQ(SettingsHeader({"Human/InfectionRate", "City/Names"}),
            "Human/InfectionRate,City/Names,runs,r0_median,r0_p5,r0_p95,peak_sick_median,peak_sick_p5,peak_sick_p95,"
            "ever_infected_median,ever_infected_p5,ever_infected_p95,dead_median,dead_p5,dead_p95,"
            "generation_ticks_median,generation_ticks_p5,generation_ticks_p95\n");
  // Three runs; the second has no R0, none has a generation interval.
  const std::vector<std::vector<double>> vRuns = {
      {1.5, 100, 900, 30, kNan}, {kNan, 120, 950, 31, kNan}, {2.5, 140, 1000, 35, kNan}};
  EXPECT_EQ(SettingsRow({"20", "A, B"}, vRuns), "20,\"A, B\",3,2,1.55,2.45,120,102,138,950,905,995,31,30.1,34.6,,,\n");
  EXPECT_EQ(SettingsRow({"40", "C"}, {}), "40,C,0,,,,,,,,,,,,,,,\n");
}

struct SReproductionCase {
  const char* szName;
  std::string strBody;  // the lines after the header
  bool bOk;
  std::vector<double> vR;  // NaN for a cycle without infected or not complete
};

// A run of 20 cycles, as its time series says.
constexpr uint64_t kLastCycle = 20;

TEST(SweepReproductionTest, ACycleWithoutInfectedOrNotCompleteHasNoRAndAFileNotAsWrittenGivesNone) {
  const std::string strHeader = std::string(REPRODUCTION_HEADER) + "\n";
  const SReproductionCase kCases[] = {
      {"two cycles, the second still open", "0,10,25,2.5000,1\n1,4,0,0.0000,0\n", true, {2.5, kNan}},
      {"a cycle without infected", "0,10,5,0.5000,1\n1,0,0,,1\n2,2,3,1.5000,1\n", true, {0.5, kNan, 1.5}},
      {"a completeness that is neither", "0,10,25,2.5000,2\n", false, {}},
      {"line ends of another system", "0,10,25,2.5000,1\r\n", true, {2.5}},
      {"no cycles", "", true, {}},
      {"a cycle left out", "0,10,25,2.5000,1\n2,4,0,0.0000,0\n", false, {}},
      {"a field missing", "0,10,25,2.5000\n", false, {}},
      {"an R that is no number", "0,10,25,2.5x,1\n", false, {}},
      {"an R below 0", "0,10,25,-1,1\n", false, {}},
      {"an R that is not finite", "0,10,25,nan,1\n", false, {}},
      // A branch from a state saved without its reproduction rows: from the first cycle left open.
      {"a branch's cycles", "2,640,612,0.9563,1\n3,320,321,1.0031,1\n", true, {kNan, kNan, 0.9563, 1.0031}},
      {"a branch's cycle left out", "2,640,612,0.9563,1\n4,320,321,1.0031,1\n", false, {}},
      {"a first cycle after the run's last", "21,640,612,0.9563,1\n", false, {}},
      {"a cycle after the run's last", "19,6,6,1.0000,1\n20,6,6,1.0000,1\n21,6,6,1.0000,0\n", false, {}},
      {"a first cycle that is no number", "x,640,612,0.9563,1\n", false, {}},
  };
  for (const SReproductionCase& c : kCases) {
    SCOPED_TRACE(c.szName);
    std::vector<double> vR = {9.0};
    std::string strWhy;
    ASSERT_EQ(ParseReproduction(strHeader + c.strBody, kLastCycle, &vR, &strWhy), c.bOk) << strWhy;
    ASSERT_EQ(vR.size(), c.vR.size());
    for (size_t i = 0; i < vR.size(); ++i) {
      EXPECT_TRUE(std::isnan(c.vR[i]) ? std::isnan(vR[i]) : vR[i] == c.vR[i]) << "cycle " << i << ": " << vR[i];
    }
    EXPECT_EQ(strWhy.find("its reproduction.csv is damaged at line "), c.bOk ? std::string::npos : 0u) << strWhy;
  }
  std::vector<double> vR;
  std::string strWhy;
  EXPECT_FALSE(ParseReproduction("cycle,r\n0,2.5\n", kLastCycle, &vR, &strWhy));
  EXPECT_EQ(strWhy, "its reproduction.csv is not of this Morvex (another header)");
}

}  // namespace
