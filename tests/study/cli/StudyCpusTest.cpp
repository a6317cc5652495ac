// The CPUs a study run's threads may use when the environment asks OpenMP to bind its threads to
// places, as cluster sites and job scripts often do: every thread keeps every CPU of the process,
// and the run counts them all.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::WriteFile;

// "Cpus_allowed_list:\t0-14" of a status file: "0-14"; empty when the file is gone.
std::string AllowedCpus(const std::string& strStatus) {
  std::ifstream file(strStatus);
  std::string strLine;
  while (std::getline(file, strLine)) {
    if (strLine.compare(0, 18, "Cpus_allowed_list:") == 0) return strLine.substr(strLine.find_first_not_of(" \t", 18));
  }
  return "";
}

// Each thread of the process by its id: the CPUs it may use now.
std::map<std::string, std::string> ThreadCpus(int iPid) {
  std::map<std::string, std::string> mapCpus;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(iPid) + "/task", error)) {
    const std::string strCpus = AllowedCpus(task.path().string() + "/status");
    if (!strCpus.empty()) mapCpus[task.path().filename().string()] = strCpus;
  }
  return mapCpus;
}

class StudyCpus : public testing::TestWithParam<const char*> {};

// 400,000 humans on 4 threads, the run stopped after a second and a half of ticks: every thread
// seen, the engine's among them, may use every CPU this test may (a thread that OpenMP has just
// made is pinned until its first loop frees it, so one sight of it pinned is forgiven).
TEST_P(StudyCpus, EveryThreadMayUseEveryCpuOfTheProcess) {
  cpu_set_t cpus;
  ASSERT_EQ(sched_getaffinity(0, sizeof(cpus), &cpus), 0);
  if (CPU_COUNT(&cpus) < 4) GTEST_SKIP() << "needs 4 CPUs";
  const std::string strOwn = AllowedCpus("/proc/self/status");
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"),
            "[Country]\nSize 800\nPopulation 400000\nStartSick 4000\nCycleDuration 2\nFamilyUnit 4\n"
            "RateOtherCities 10\n[City]\nCitiesAmount 9\n[Parallel]\nThreadBase 4\n"
            "[Study]\nSeed 1\nWindow off\nCycles 100000\nTimeSeries ts.csv\n");
  morvex_test::CBackgroundMorvex run({}, dir.Path(), {"DISPLAY=", GetParam()});
  std::map<std::string, int> mapPinnedSights;
  size_t uMostThreads = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < end) {
    const std::map<std::string, std::string> mapCpus = ThreadCpus(run.Pid());
    uMostThreads = std::max(uMostThreads, mapCpus.size());
    for (const auto& thread : mapCpus) mapPinnedSights[thread.first] += thread.second != strOwn ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  run.Signal(SIGTERM);
  const morvex_test::SRunResult result = run.Wait(30);
  EXPECT_EQ(result.iExitStatus, 128 + SIGTERM) << result.strStdout;
  EXPECT_EQ(result.strStdout.find("CPU this process may use"), std::string::npos) << result.strStdout;
  EXPECT_GE(uMostThreads, 4u) << "the ticks' four threads";
  for (const auto& thread : mapPinnedSights) EXPECT_LE(thread.second, 1) << "thread " << thread.first << " pinned";
}

INSTANTIATE_TEST_SUITE_P(Bindings, StudyCpus,
                         testing::Values("OMP_PROC_BIND=close", "OMP_PROC_BIND=spread", "OMP_PLACES=cores"));

}  // namespace
