// The transmission tree of a real study run as its files give it: the Infections file the same on
// any number of threads, every infector sick when it infected, generations following their
// infectors, and the Reproduction file and the Summary's figures worked out again from it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::ParseCsv;
using morvex_test::ReadFile;
using morvex_test::Rows;
using morvex_test::RunMorvex;
using morvex_test::SRunResult;
using morvex_test::WriteFile;

// Cycles of 8 ticks; infected humans fall sick after one cycle and stay sick three; immune for life,
// so each human is infected at most once. The rates have decimals.
constexpr uint64_t kTicksPerCycle = 8, kIncubationTicks = 8, kSickTicks = 24;

std::string Conf(int iThreads) {
  return "[Country]\nSize 200\nPopulation 2500\nStartSick 25\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
         "[City]\nCitiesAmount 4\n[Human]\nInfectionRate 7.5\nDeathRate 2.5\nSickDurationTimesCycle 3\n"
         "[Parallel]\nThreadBase " +
         std::to_string(iThreads) +
         "\n[Study]\nSeed 5\nWindow off\nCycles 30\nImmuneCycles -1\nIncubationCycles 1\n"
         "Infections inf.csv\nReproduction r.csv\nSummary su.csv\n";
}

struct SRun {
  Rows vInfections, vReproduction, vSummary;
};

SRun RunStudy(int iThreads) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"), Conf(iThreads));
  const SRunResult result = RunMorvex({}, dir.Path(), 120, {"DISPLAY="});
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  return {ParseCsv(ReadFile(dir.File("inf.csv"))), ParseCsv(ReadFile(dir.File("r.csv"))),
          ParseCsv(ReadFile(dir.File("su.csv")))};
}

std::string SummaryField(const Rows& vSummary, const std::string& strName) {
  for (size_t c = 0; c < vSummary[0].size(); ++c) {
    if (vSummary[0][c] == strName) return vSummary[1][c];
  }
  ADD_FAILURE() << "no " << strName << " in the Summary";
  return "";
}

TEST(TransmissionFiles, TheTreeIsTheSameOnAnyNumberOfThreadsAndAddsUp) {
  const SRun run = RunStudy(2);
  for (int iThreads : {1, 5}) {
    EXPECT_EQ(RunStudy(iThreads).vInfections, run.vInfections) << iThreads << " threads";
  }
  const Rows& vInf = run.vInfections;
  ASSERT_EQ(vInf[0], (std::vector<std::string>{"tick", "human", "infector", "generation", "place", "city"}));

  // Each human's infection: its tick and generation, and the tick it fell sick (the first sick at 0).
  std::map<std::string, uint64_t> mapSickFrom, mapTick;
  std::map<std::string, std::string> mapGeneration;
  uint64_t u64First = 0, u64WithInfector = 0, u64ByFirst = 0;
  uint64_t aPlaces[3] = {0, 0, 0};
  std::map<uint64_t, uint64_t> mapInfected, mapCaused;  // by cycle
  for (size_t r = 1; r < vInf.size(); ++r) {
    const std::vector<std::string>& v = vInf[r];
    ASSERT_EQ(v.size(), 6u) << r;
    const uint64_t u64Tick = std::stoull(v[0]);
    ASSERT_EQ(mapTick.count(v[1]), 0u) << "human " << v[1] << " infected twice though immune for life";
    mapTick[v[1]] = u64Tick;
    mapGeneration[v[1]] = v[3];
    ++mapInfected[u64Tick / kTicksPerCycle];
    if (v[2].empty()) {
      EXPECT_EQ(u64Tick, 0u);
      EXPECT_EQ(v[3], "0");
      mapSickFrom[v[1]] = 0;
      ++u64First;
      continue;
    }
    EXPECT_GT(u64Tick, 0u);
    ASSERT_EQ(mapSickFrom.count(v[2]), 1u) << "infector " << v[2] << " was never infected before row " << r;
    // Sick from the commit of tick s on: it spreads in ticks s + 1 to s + its sickness.
    const uint64_t u64SickFrom = mapSickFrom[v[2]];
    EXPECT_GT(u64Tick, u64SickFrom) << "row " << r;
    EXPECT_LE(u64Tick, u64SickFrom + kSickTicks) << "row " << r;
    EXPECT_EQ(std::stoul(v[3]), std::stoul(mapGeneration[v[2]]) + 1) << "row " << r;
    mapSickFrom[v[1]] = u64Tick + kIncubationTicks;
    ++u64WithInfector;
    u64ByFirst += mapGeneration[v[2]] == "0";
    const uint64_t u64InfectorTick = mapTick[v[2]];
    ++mapCaused[u64InfectorTick / kTicksPerCycle];
    const std::vector<std::string> vPlaces = {"home", "work", "way"};
    bool bKnownPlace = false;
    for (size_t p = 0; p < 3; ++p) {
      if (v[4] == vPlaces[p]) ++aPlaces[p], bKnownPlace = true;
    }
    EXPECT_TRUE(bKnownPlace) << v[4];
  }
  ASSERT_GT(u64First, 0u);
  ASSERT_GT(u64WithInfector, 100u) << "too small an outbreak to tell anything";

  const Rows& vSummary = run.vSummary;
  EXPECT_EQ(std::stoull(SummaryField(vSummary, "ever_infected")), u64First + u64WithInfector);
  EXPECT_NEAR(std::stod(SummaryField(vSummary, "r0")), static_cast<double>(u64ByFirst) / u64First, 1e-3);
  double dShares = 0.0;
  const char* const aShares[] = {"home_share", "work_share", "way_share"};
  for (size_t p = 0; p < 3; ++p) {
    const double dShare = std::stod(SummaryField(vSummary, aShares[p]));
    EXPECT_NEAR(dShare, static_cast<double>(aPlaces[p]) / u64WithInfector, 1e-3) << aShares[p];
    dShares += dShare;
  }
  EXPECT_NEAR(dShares, 1.0, 2e-3);

  // The Reproduction file: every cycle from 0, its infected and caused as the tree gives them.
  const Rows& vRep = run.vReproduction;
  ASSERT_EQ(vRep[0], (std::vector<std::string>{"cycle", "infected", "caused", "r", "complete"}));
  const uint64_t u64LastTick = std::stoull(SummaryField(vSummary, "ticks"));
  uint64_t u64CausedSum = 0;
  for (size_t r = 1; r < vRep.size(); ++r) {
    const uint64_t u64Cycle = std::stoull(vRep[r][0]);
    EXPECT_EQ(u64Cycle, r - 1);
    EXPECT_EQ(std::stoull(vRep[r][1]), mapInfected[u64Cycle]) << "cycle " << u64Cycle;
    EXPECT_EQ(std::stoull(vRep[r][2]), mapCaused[u64Cycle]) << "cycle " << u64Cycle;
    u64CausedSum += std::stoull(vRep[r][2]);
    // Complete once the cycle's last infected could have stopped being sick before the run ended.
    const bool bComplete = (u64Cycle + 1) * kTicksPerCycle - 1 + kIncubationTicks + kSickTicks <= u64LastTick;
    EXPECT_EQ(vRep[r][4], bComplete ? "1" : "0") << "cycle " << u64Cycle;
  }
  EXPECT_EQ(u64CausedSum, u64WithInfector);
}

}  // namespace
