// A world so dense that a tick takes many seconds: a warning before the run gives the figure, and
// SIGTERM during a tick (in its search, or in its contact tracing) ends the run at once at the tick
// before, every file whole, the save going on as the run never stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::ParseCsv;
using morvex_test::ReadFile;
using morvex_test::Rows;
using morvex_test::SRunResult;
using morvex_test::WriteFile;

// 600,000 humans in one city of 10 × 10, half of them sick: the first tick's search tests some
// 50 billion pairs (about 20 s on two threads).
const char* const kDense =
    "[Country]\nSize 20\nPopulation 600000\nStartSick 300000\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
    "[City]\nCitiesAmount 1\n[Human]\nInfectionRate 0.0001\n[Parallel]\nThreadBase 2\n"
    "[Study]\nSeed 1\nWindow off\nCycles 10\nTimeSeries ts.csv\nSummary su.csv\nSaveState r.state\n";

TEST(DenseWorld, SigtermInALongTickEndsTheRunAtTheTickBefore) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"), kDense);
  morvex_test::CBackgroundMorvex run({}, dir.Path(), {"DISPLAY="});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ParseCsv(ReadFile(dir.File("ts.csv"))).size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Well inside the first tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.Signal(SIGTERM);
  const SRunResult result = run.Wait(30);
  ASSERT_TRUE(result.bExited) << "signal " << result.iSignal;
  EXPECT_EQ(result.iExitStatus, 128 + SIGTERM) << result.strStdout;
  EXPECT_EQ(result.strStdout.substr(0, result.strStdout.find('\n')),
            "Warning: about 50,894,700,988 pairs of humans stand closer than 3 units at home (more than "
            "1,000,000,000): a tick near the outbreak's peak may take minutes");
  const Rows series = ParseCsv(ReadFile(dir.File("ts.csv")));
  ASSERT_EQ(series.size(), 2u) << "the header and tick 0: tick 1 was never complete";
  EXPECT_EQ(series[1][0], "0");
  const Rows summary = ParseCsv(ReadFile(dir.File("su.csv")));
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[1][3], "0") << "ticks";
  EXPECT_EQ(summary[1][8], "1") << "interrupted";
  EXPECT_EQ(ReadFile(dir.File("r.state")).substr(0, 8), "MRVXSTAT") << "saved at the end";
}

// 30,000 humans of one family, 24,000 of them sick from the start and found at tick 1: that tick
// draws for some 720 million contacts (a second or two), after its commit.
const char* const kOneFamily =
    "[Country]\nSize 100\nPopulation 30000\nStartSick 24000\nCycleDuration 2\nFamilyUnit 30000\n"
    "RateOtherCities 10\n[City]\nCitiesAmount 1\n[Human]\nInfectionRate 0.01\n[Parallel]\nThreadBase 2\n"
    "[Interventions]\nTestSick 100\nTestDelayCycles 0.125\nTraceContacts 50\nQuarantineCycles 2\n"
    "[Study]\nSeed 1\nWindow off\nCycles 2\nTimeSeries ts.csv\nSummary su.csv\nInfections inf.csv\n";

// The Summary row but for interrupted, wall_seconds and loaded_from_tick.
Rows::value_type SummaryFigures(const std::string& strSummary) {
  const Rows rows = ParseCsv(strSummary);
  if (rows.size() != 2 || rows[1].size() < 17) return {};
  Rows::value_type v = rows[1];
  v.erase(v.begin() + 16);
  v.erase(v.begin() + 8, v.begin() + 10);
  return v;
}

TEST(DenseWorld, SigtermInALongTracingEndsTheRunAtTheTickBefore) {
  CTempDir whole, stopped, loaded;
  for (const CTempDir* pDir : {&whole, &stopped, &loaded}) WriteFile(pDir->File("Morvex.conf"), kOneFamily);
  const SRunResult wholeResult = morvex_test::RunMorvex({}, whole.Path(), 60, {"DISPLAY="});
  ASSERT_EQ(wholeResult.iExitStatus, 0) << wholeResult.strStdout;
  const Rows wholeSeries = ParseCsv(ReadFile(whole.File("ts.csv")));
  ASSERT_EQ(wholeSeries.size(), 18u);
  EXPECT_NE(wholeSeries[1][12], wholeSeries[2][12]) << "found at tick 1";

  morvex_test::CBackgroundMorvex run({"-yo", "r.state"}, stopped.Path(), {"DISPLAY="});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ParseCsv(ReadFile(stopped.File("ts.csv"))).size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Well inside the first tick, past its commit.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.Signal(SIGTERM);
  const SRunResult result = run.Wait(30);
  ASSERT_TRUE(result.bExited) << "signal " << result.iSignal;
  EXPECT_EQ(result.iExitStatus, 128 + SIGTERM) << result.strStdout;
  const Rows series = ParseCsv(ReadFile(stopped.File("ts.csv")));
  ASSERT_EQ(series.size(), 2u) << "the header and tick 0: tick 1 was never complete";
  EXPECT_EQ(series[1], wholeSeries[1]);
  const std::string strInfections = ReadFile(stopped.File("inf.csv"));
  EXPECT_EQ(strInfections, ReadFile(whole.File("inf.csv")).substr(0, strInfections.size()));
  const Rows summary = ParseCsv(ReadFile(stopped.File("su.csv")));
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[1][3], "0") << "ticks";
  EXPECT_EQ(summary[1][8], "1") << "interrupted";

  // Loaded, the save goes on to the files of the run that never stopped.
  WriteFile(loaded.File("r.state"), ReadFile(stopped.File("r.state")));
  const SRunResult loadedResult = morvex_test::RunMorvex({"-yl", "r.state"}, loaded.Path(), 60, {"DISPLAY="});
  ASSERT_EQ(loadedResult.iExitStatus, 0) << loadedResult.strStdout;
  for (const char* szFile : {"ts.csv", "inf.csv"}) {
    EXPECT_TRUE(ReadFile(loaded.File(szFile)) == ReadFile(whole.File(szFile))) << szFile << " differs";
  }
  EXPECT_EQ(SummaryFigures(ReadFile(loaded.File("su.csv"))), SummaryFigures(ReadFile(whole.File("su.csv"))));
  EXPECT_FALSE(SummaryFigures(ReadFile(whole.File("su.csv"))).empty());
}

// Worlds of a usual density run without a word about it.
TEST(DenseWorld, AUsualWorldHasNoWarning) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"),
            "[Country]\nSize 300\nPopulation 2000\nStartSick 20\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
            "[City]\nCitiesAmount 4\n[Parallel]\nThreadBase 2\n[Study]\nSeed 1\nWindow off\nCycles 2\n");
  const SRunResult result = morvex_test::RunMorvex({}, dir.Path(), 60, {"DISPLAY="});
  EXPECT_EQ(result.iExitStatus, 0);
  EXPECT_EQ(result.strStdout.find("Warning"), std::string::npos) << result.strStdout;
}

}  // namespace
