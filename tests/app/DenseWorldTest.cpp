// A world so dense that a tick takes many seconds: a warning before the run gives the figure, and
// SIGTERM during a tick ends the run at once at the tick before, every file whole.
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
