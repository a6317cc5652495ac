// Shared by the black-box tests of scripts/sweep: a small world and a sweep of it, running the
// script, runs of morvex made by hand to compare with, and reading the CSV files.
#pragma once

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace sweep_test {

using morvex_test::CTempDir;
using morvex_test::ReadFile;
using morvex_test::SRunResult;
using morvex_test::WriteFile;

// 3,000 humans for 6 cycles: a run takes a few hundredths of a second.
inline const char* const kWorld =
    "[Country]\nSize 400\nPopulation 3000\nStartSick 10\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
    "[City]\nCitiesAmount 4\n[Human]\nInfectionRate 5\nDeathRate 5\n[Parallel]\nThreadBase 1\n[Study]\nCycles 6\n";
// The sweep: 2 rates x 3 seeds, the world in an included file.
inline const char* const kSweep = "include world.conf\n[Sweep]\nStudy/Seed = 1..3\nHuman/InfectionRate = 20, 40\n";
inline const std::vector<std::string> kRates = {"20", "40"};
constexpr int SEEDS = 3;
constexpr int RUNS = 6;
// Columns of the gathered summary.csv: the two swept values, then the run's summary.
constexpr size_t SUMMARY_FIRST = 2;
constexpr size_t WALL_SECONDS = SUMMARY_FIRST + 9;

inline std::string BuildDir() {
  const std::string strMorvex = MORVEX_BINARY;
  return strMorvex.substr(0, strMorvex.rfind('/'));
}

// scripts/sweep with the arguments, using the morvex-sweep of this build.
inline SRunResult RunSweep(const std::vector<std::string>& vArgs, const std::string& strCwd,
                           const std::vector<std::string>& vEnv = {}) {
  std::vector<std::string> vAll = {"/bin/bash", std::string(MORVEX_SOURCE_DIR) + "/scripts/sweep"};
  vAll.insert(vAll.end(), vArgs.begin(), vArgs.end());
  std::vector<std::string> vAllEnv = {"MORVEX_SWEEP=" + BuildDir() + "/morvex-sweep"};
  vAllEnv.insert(vAllEnv.end(), vEnv.begin(), vEnv.end());
  return morvex_test::RunProgram(vAll, strCwd, 90.0, vAllEnv);
}

// A folder with world.conf and the sweep file sweep.conf.
inline void WriteSweep(const CTempDir& dir, const std::string& strSweep = kSweep) {
  WriteFile(dir.File("world.conf"), kWorld);
  WriteFile(dir.File("sweep.conf"), strSweep);
}

inline std::vector<std::string> SplitLine(const std::string& strLine) {
  std::vector<std::string> vFields;
  std::stringstream in(strLine);
  std::string strField;
  while (std::getline(in, strField, ',')) vFields.push_back(strField);
  if (!strLine.empty() && strLine.back() == ',') vFields.emplace_back();
  return vFields;
}

// The rows of a CSV file without quoted fields, header first.
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& strPath) {
  std::vector<std::vector<std::string>> vRows;
  std::stringstream in(ReadFile(strPath));
  std::string strLine;
  while (std::getline(in, strLine)) vRows.push_back(SplitLine(strLine));
  return vRows;
}

// What a run made by hand leaves: its summary row and its time series.
struct SHandRun {
  std::vector<std::string> vSummary;
  std::vector<std::vector<std::string>> vTimeSeries;  // header first
};

// morvex run in a folder of its own with a Morvex.conf written out here: the world, the rate and
// the seed, no window.
inline SHandRun RunByHand(const std::string& strRate, int iSeed) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"), std::string(kWorld) + "[Human]\nInfectionRate " + strRate + "\n[Study]\nSeed " +
                                         std::to_string(iSeed) + "\nWindow off\nTimeSeries ts.csv\nSummary s.csv\n");
  const SRunResult result = morvex_test::RunMorvex({}, dir.Path(), 60.0);
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout;
  SHandRun run;
  const auto vSummary = ReadCsv(dir.File("s.csv"));
  if (vSummary.size() == 2) run.vSummary = vSummary[1];
  run.vTimeSeries = ReadCsv(dir.File("ts.csv"));
  return run;
}

// A summary row without its wall time, which differs from run to run.
inline std::vector<std::string> WithoutWallTime(std::vector<std::string> vSummary, size_t uWallColumn) {
  if (vSummary.size() > uWallColumn) vSummary.erase(vSummary.begin() + static_cast<long>(uWallColumn));
  return vSummary;
}

// The summary columns of one row of the gathered summary.csv, without the wall time.
inline std::vector<std::string> GatheredSummary(const std::vector<std::string>& vRow) {
  std::vector<std::string> vSummary(vRow.begin() + SUMMARY_FIRST, vRow.end() - 2);  // run, status at the end
  return WithoutWallTime(vSummary, WALL_SECONDS - SUMMARY_FIRST);
}

// Modification time of a file in nanoseconds; 0 when it is missing.
inline long long ModifiedNs(const std::string& strPath) {
  struct stat info;
  if (stat(strPath.c_str(), &info) != 0) return 0;
  return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

inline std::string RunDir(const CTempDir& dir, const std::string& strOut, int iRun) {
  char szId[16];
  snprintf(szId, sizeof(szId), "%04d", iRun);
  return dir.File(strOut) + "/runs/" + szId;
}

}  // namespace sweep_test
