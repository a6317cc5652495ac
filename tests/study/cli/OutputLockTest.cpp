// Two study runs started in one folder: the second, sharing any output with the first, ends at
// once with 231 and a line naming the first's process, touching none of its files; one sharing
// none runs beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::ParseCsv;
using morvex_test::ReadFile;
using morvex_test::Rows;
using morvex_test::RunMorvex;
using morvex_test::SRunResult;
using morvex_test::WriteFile;

// 2,000 humans in 4 cities, cycles of 8 ticks, with the given study keys.
std::string Conf(const std::string& strStudy) {
  return "[Country]\nSize 300\nPopulation 2000\nStartSick 20\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
         "[City]\nCitiesAmount 4\n[Parallel]\nThreadBase 2\n[Study]\nSeed 1\nWindow off\n" +
         strStudy;
}

const char* const kFirstFiles =
    "TimeSeries ts.csv\nCitySeries cs.csv\nSummary su.csv\nChart c.png\nSaveState r.state\n";

bool Exists(const std::string& strPath) {
  struct stat info;
  return lstat(strPath.c_str(), &info) == 0;
}

class OutputLock : public testing::Test {
 protected:
  // The first run, going on until the test ends it, its rows on the disk.
  void SetUp() override {
    WriteFile(dir.File("Morvex.conf"), Conf(std::string("Cycles 100000\n") + kFirstFiles));
    pFirst.reset(new morvex_test::CBackgroundMorvex({}, dir.Path(), {"DISPLAY="}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ParseCsv(ReadFile(dir.File("ts.csv"))).size() < 50 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // A second run of the study keys beside the first, in the same folder.
  SRunResult Second(const std::string& strStudy) {
    WriteFile(dir.File("Morvex.conf"), Conf("Cycles 2\n" + strStudy));
    return RunMorvex({}, dir.Path(), 60, {"DISPLAY="});
  }

  // Ends the first run: every file of it whole, each row once, as if it had run alone.
  void ExpectFirstWhole() {
    pFirst->Signal(SIGTERM);
    const SRunResult result = pFirst->Wait(30);
    EXPECT_EQ(result.iExitStatus, 128 + SIGTERM) << result.strStdout;
    const Rows series = ParseCsv(ReadFile(dir.File("ts.csv")));
    ASSERT_GE(series.size(), 50u);
    for (size_t r = 1; r < series.size(); ++r) ASSERT_TRUE(series[r][0] == std::to_string(r - 1)) << "row " << r;
    const Rows summary = ParseCsv(ReadFile(dir.File("su.csv")));
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[1][3], series.back()[0]);
    EXPECT_EQ(ParseCsv(ReadFile(dir.File("cs.csv"))).size() % 4, 1u) << "a row per city and cycle";
    EXPECT_EQ(ReadFile(dir.File("c.png")).substr(1, 3), "PNG");
    EXPECT_EQ(ReadFile(dir.File("r.state")).substr(0, 8), "MRVXSTAT");
    // Nothing of the holds is left behind.
    EXPECT_FALSE(Exists(dir.File(".c.png.lock")));
    EXPECT_FALSE(Exists(dir.File(".r.state.lock")));
  }

  CTempDir dir;
  std::unique_ptr<morvex_test::CBackgroundMorvex> pFirst;
};

// One output in common, whichever, is enough; a file the second made before it was refused is gone.
TEST_F(OutputLock, ASecondRunSharingAnyOutputEndsAtOnceNamingTheFirst) {
  const std::string strHolder = "another study run (process " + std::to_string(pFirst->Pid()) + ") is writing it";
  for (const char* szShared : {"TimeSeries ts.csv", "CitySeries cs.csv", "Summary su.csv", "Chart c.png",
                               "SaveState r.state", "CitySeries ./cs.csv"}) {
    const std::string strShared = szShared;
    const std::string strPath = strShared.substr(strShared.find(' ') + 1);
    const SRunResult result = Second("TimeSeries new.csv\n" + strShared + "\n");
    EXPECT_EQ(result.iExitStatus, 231) << szShared << ": " << result.strStdout;
    EXPECT_EQ(result.strStdout.substr(0, result.strStdout.find('\n')), "cannot create " + strPath + ": " + strHolder)
        << szShared;
    EXPECT_FALSE(Exists(dir.File("new.csv"))) << szShared;
  }
  ExpectFirstWhole();
}

TEST_F(OutputLock, ASecondRunSharingNoOutputRunsBesideTheFirst) {
  const SRunResult result = Second("TimeSeries ts2.csv\nSummary su2.csv\nChart c2.png\nSaveState r2.state\n");
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout;
  EXPECT_EQ(ParseCsv(ReadFile(dir.File("ts2.csv"))).size(), 1u + 2 * 8 + 1);
  EXPECT_FALSE(Exists(dir.File(".c2.png.lock")));
  ExpectFirstWhole();
}

// A link planted where a replaced output's lock file goes is refused, followed nowhere, and the
// start touches no file.
TEST(OutputLockFile, APlantedLinkIsRefusedAndNotFollowed) {
  CTempDir dir;
  WriteFile(dir.File("target"), "kept");
  ASSERT_EQ(symlink(dir.File("target").c_str(), dir.File(".c.png.lock").c_str()), 0);
  WriteFile(dir.File("Morvex.conf"), Conf("Cycles 2\nTimeSeries ts.csv\nChart c.png\n"));
  const SRunResult result = RunMorvex({}, dir.Path(), 60, {"DISPLAY="});
  EXPECT_EQ(result.iExitStatus, 231) << result.strStdout;
  EXPECT_EQ(result.strStdout.substr(0, result.strStdout.find('\n')),
            "cannot create c.png: its lock file ./.c.png.lock: Too many levels of symbolic links");
  EXPECT_EQ(ReadFile(dir.File("target")), "kept");
  EXPECT_FALSE(Exists(dir.File("ts.csv")));
}

}  // namespace
