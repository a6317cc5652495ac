// The Slurm jobs of a sweep. Their scripts name every path and option safely: quoted for the
// shell, or refused when a line end makes that impossible; the submit script hands sbatch what it
// should. And against a real single-node Slurm: a sweep of more runs than MaxArraySize, with runs
// of one and two threads, cancelled halfway and resubmitted, gives what the same sweep gives on
// this machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "SweepFixture.h"
#include "SweepServices.h"

using namespace sweep_test;

namespace {

struct SPathCase {
  const char* szName;
  std::string strOutdir;  // OUTDIR's name in the test folder, as it is when the jobs are written
  bool bLinkedMorvex;     // MORVEX names a link to morvex called "mor\nvex"
  const char* szRefusal;  // part of standard error, or null when the jobs are written
};

void PrintTo(const SPathCase& pathCase, std::ostream* pOut) { *pOut << pathCase.szName; }

class SweepSlurmPathTest : public ::testing::TestWithParam<SPathCase> {};

TEST_P(SweepSlurmPathTest, QuotesEveryPathOrRefusesIt) {
  CTempDir dir;
  WriteSweep(dir);
  const std::string strTool = BuildDir() + "/morvex-sweep";
  ASSERT_EQ(morvex_test::RunProgram({strTool, "plan", "sweep.conf", "out"}, dir.Path(), 60.0).iExitStatus, 0);
  std::filesystem::rename(dir.File("out"), dir.File(GetParam().strOutdir));
  std::vector<std::string> vEnv;
  if (GetParam().bLinkedMorvex) {
    ASSERT_EQ(symlink(MORVEX_BINARY, dir.File("mor\nvex").c_str()), 0);
    vEnv.push_back("MORVEX=" + dir.File("mor\nvex"));
  }
  const std::string strOutdir = dir.File(GetParam().strOutdir);
  SRunResult result =
      morvex_test::RunProgram({strTool, "slurm", strOutdir, "--max-array-size", "10"}, dir.Path(), 60.0, vEnv);
  if (GetParam().szRefusal != nullptr) {
    EXPECT_EQ(result.iExitStatus, 1);
    EXPECT_NE(result.strStderr.find(GetParam().szRefusal), std::string::npos) << result.strStderr;
    EXPECT_FALSE(std::filesystem::exists(strOutdir + "/sweep.sbatch"));
    return;
  }
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  result = morvex_test::RunProgram({"/bin/bash", strOutdir + "/slurm/array-1.sbatch"}, dir.Path(), 60.0,
                                   {"SLURM_ARRAY_TASK_ID=0"});
  EXPECT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_EQ(ReadFile(strOutdir + "/runs/0000/status").substr(0, 2), "0\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("PWNED")));
}

INSTANTIATE_TEST_SUITE_P(Paths, SweepSlurmPathTest,
                         ::testing::Values(SPathCase{"LineEndsInOutdir", "slx\ntouch PWNED\n.", false,
                                                     "slx\\ntouch PWNED\\n. holds a line end"},
                                           SPathCase{"CarriageReturnInOutdir", "slx\rtouch PWNED", false,
                                                     "holds a line end"},
                                           SPathCase{"LineEndInMorvex", "out", true, "mor\\nvex holds a line end"},
                                           SPathCase{"QuotesAndSubstitutions",
                                                     "it's $(touch PWNED) `touch PWNED` \"x\" 100%", false, nullptr}),
                         [](const ::testing::TestParamInfo<SPathCase>& info) { return info.param.szName; });

// An sbatch that records each call, one argument a line, and answers with a job id.
const char* const kFakeSbatch = R"SH(#!/bin/bash
n=$(( $(cat "${0%/*}/count" 2>/dev/null || echo 100) + 1 ))
echo "$n" > "${0%/*}/count"
printf '%s\n' "$@" > "${0%/*}/call-$n"
echo "$n"
)SH";

TEST(SweepSlurmTest, TheSubmitScriptHandsSbatchTheUsersWordsAsTheyAreAndWaitsForTheArrays) {
  CTempDir dir;
  // Options in the sweep file's [Slurm] section come first; those of the command line add to them.
  WriteSweep(dir,
             "include world.conf\n[Sweep]\nParallel/ThreadBase = 1, 2\nStudy/Seed = 1..2\n"
             "[Slurm]\nSbatch = --partition=p1\nThrottle = 3\n");
  const std::string strOutdir = dir.File("o u't 50%");
  std::filesystem::create_directory(dir.File("bin"));
  WriteFile(dir.File("bin/sbatch"), kFakeSbatch);
  chmod(dir.File("bin/sbatch").c_str(), 0755);
  const std::string strSetup = dir.File("set up $(touch PWNED) 'x'.sh");
  WriteFile(strSetup, "touch '" + dir.File("sourced") + "'\n");
  SRunResult result =
      RunSweep({"sweep.conf", strOutdir, "--slurm", "--max-array-size", "10", "--sbatch",
                "--time=1:00 --comment=$(touch${IFS}PWNED)", "--sbatch", "--account=a;b", "--setup", strSetup},
               dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  const std::string strPath = "PATH=" + dir.File("bin") + ":" + getenv("PATH");
  result = morvex_test::RunProgram({"/bin/bash", strOutdir + "/sweep.sbatch"}, dir.Path(), 60.0, {strPath});
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_NE(result.strStdout.find("as array job 101"), std::string::npos) << result.strStdout;
  EXPECT_NE(result.strStdout.find("as array job 102"), std::string::npos) << result.strStdout;

  const std::string strFolder = strOutdir + "/slurm";
  const std::string strLogs = dir.File("o u't 50%%") + "/slurm";
  const std::vector<std::string> vUser = {"--partition=p1", "--time=1:00", "--comment=$(touch${IFS}PWNED)",
                                          "--account=a;b"};
  for (int iArray : {1, 2}) {
    std::vector<std::string> vWanted = {"--parsable", "--chdir=" + strFolder, "--output=" + strLogs + "/%x-%A_%a.out"};
    vWanted.insert(vWanted.end(), vUser.begin(), vUser.end());
    vWanted.push_back(strFolder + "/array-" + std::to_string(iArray) + ".sbatch");
    const auto vCall = ReadCsv(dir.File("bin/call-" + std::to_string(100 + iArray)));
    std::vector<std::string> vArgs;
    for (const auto& vLine : vCall) vArgs.push_back(vLine.empty() ? "" : vLine[0]);
    // ReadCsv splits at commas; none of these words holds one.
    EXPECT_EQ(vArgs, vWanted) << "array " << iArray;
    const std::string strJob = ReadFile(strFolder + "/array-" + std::to_string(iArray) + ".sbatch");
    EXPECT_NE(strJob.find("\n#SBATCH --array=0-1%3\n#SBATCH --ntasks=1\n#SBATCH --cpus-per-task=" +
                          std::to_string(iArray) + "\n"),
              std::string::npos)
        << strJob;
  }
  const std::string strGather = ReadFile(dir.File("bin/call-103"));
  EXPECT_NE(strGather.find("\n--dependency=afterany:101:102\n"), std::string::npos) << strGather;
  EXPECT_NE(strGather.find("\n" + strFolder + "/gather.sbatch\n"), std::string::npos) << strGather;

  // A task sources the set-up file, whatever its name, and runs its share.
  result = morvex_test::RunProgram({"/bin/bash", strFolder + "/array-2.sbatch"}, dir.Path(), 60.0,
                                   {"SLURM_ARRAY_TASK_ID=1"});
  EXPECT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_TRUE(std::filesystem::exists(dir.File("sourced")));
  EXPECT_EQ(ReadFile(strOutdir + "/runs/0003/status").substr(0, 2), "0\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("PWNED")));
}

class SweepSlurmClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string strWhyNot = CSlurmCluster::WhyNot();
    if (!strWhyNot.empty()) GTEST_SKIP() << "no Slurm cluster can be started here: " << strWhyNot;
    std::string strWhy;
    ASSERT_TRUE(cluster.Start(5, &strWhy)) << strWhy;
  }

  // Runs the submit script; the job ids it submitted.
  std::vector<std::string> Submit(const std::string& strOutdir) {
    const SRunResult result =
        morvex_test::RunProgram({"/bin/bash", strOutdir + "/sweep.sbatch"}, strOutdir, 120.0, cluster.Env());
    EXPECT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
    std::vector<std::string> vIds;
    for (const char* szSaid : {" as array job ", " as job "}) {
      const std::string& strOut = result.strStdout;
      for (size_t u = strOut.find(szSaid); u != std::string::npos; u = strOut.find(szSaid, u + 1)) {
        const size_t uFirst = u + strlen(szSaid);
        vIds.push_back(strOut.substr(uFirst, strOut.find_first_not_of("0123456789", uFirst) - uFirst));
      }
    }
    return vIds;
  }

  CSlurmCluster cluster;
};

int CountDone(const CTempDir& dir, const std::string& strOut, int iRuns) {
  int iDone = 0;
  for (int r = 0; r < iRuns; ++r) {
    const std::string strStatus = RunDir(dir, strOut, r) + "/status";
    if (std::filesystem::exists(strStatus) && ReadFile(strStatus).substr(0, 2) == "0\n") ++iDone;
  }
  return iDone;
}

TEST_F(SweepSlurmClusterTest, ABigSweepCancelledAndResubmittedGivesTheLocalResults) {
  CTempDir dir;
  // Runs of one and of two threads, 7 seeds each: 7 runs an array, more than MaxArraySize (5).
  WriteSweep(dir, "include world.conf\n[Sweep]\nParallel/ThreadBase = 1, 2\nStudy/Seed = 1..7\n");
  constexpr int RUNS_HERE = 14;
  SRunResult result = RunSweep({"sweep.conf", "out", "--slurm", "--throttle", "1", "--sbatch", "--time=30:00"},
                               dir.Path(), cluster.Env());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  EXPECT_NE(result.strStdout.find("(MaxArraySize 5, from scontrol)"), std::string::npos) << result.strStdout;
  EXPECT_NE(result.strStdout.find("7 runs with Parallel/ThreadBase 2 in 5 tasks of 2 CPUs (at most 2 runs a task)"),
            std::string::npos)
      << result.strStdout;

  // Cancelled once a run is done: one task at a time, so most runs are left.
  std::vector<std::string> vIds = Submit(dir.File("out"));
  ASSERT_EQ(vIds.size(), 3u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (CountDone(dir, "out", RUNS_HERE) == 0 && std::chrono::steady_clock::now() < deadline) {
    usleep(100000);
  }
  cluster.Client({"/usr/bin/scancel", vIds[0], vIds[1], vIds[2]});
  ASSERT_TRUE(cluster.WaitIdle(120.0)) << cluster.Logs();
  const int iDoneFirst = CountDone(dir, "out", RUNS_HERE);
  ASSERT_GT(iDoneFirst, 0) << cluster.Logs();
  ASSERT_LT(iDoneFirst, RUNS_HERE);
  result = RunSweep({"--status", "out"}, dir.Path());
  EXPECT_EQ(result.iExitStatus, 3);
  EXPECT_NE(result.strStdout.find(std::to_string(RUNS_HERE) + " runs in " + dir.File("out") + ": " +
                                  std::to_string(iDoneFirst) + " done, 0 under way"),
            std::string::npos)
      << result.strStdout;

  // A run left claimed by a job of another host that is no longer queued, as a lost node leaves it.
  int iClaimed = 0;
  while (ReadFile(RunDir(dir, "out", iClaimed) + "/status").substr(0, 2) == "0\n") ++iClaimed;
  WriteFile(RunDir(dir, "out", iClaimed) + "/claim",
            "host=lostnode\npid=4242\nstart=1\njob=99999_0\nsince=2026-01-01 00:00:00 UTC\n");

  // Resubmitted, the arrays hold only the runs still to do, the lost node's claim is dropped, and
  // the gather job gathers them all.
  vIds = Submit(dir.File("out"));
  ASSERT_EQ(vIds.size(), 3u);
  ASSERT_TRUE(cluster.WaitIdle(240.0)) << cluster.Logs();
  EXPECT_EQ(CountDone(dir, "out", RUNS_HERE), RUNS_HERE);
  const std::string strGatherLog = dir.File("out/slurm/morvex-sweep-gather-" + vIds[2] + ".out");
  EXPECT_NE(ReadFile(strGatherLog).find("gathered 14 runs"), std::string::npos) << ReadFile(strGatherLog);
  EXPECT_TRUE(std::filesystem::exists(dir.File("out/slurm/morvex-sweep-t2-" + vIds[1] + "_0.out")));

  result = RunSweep({"sweep.conf", "local", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  const auto vCluster = ReadCsv(dir.File("out/summary.csv"));
  const auto vLocal = ReadCsv(dir.File("local/summary.csv"));
  ASSERT_EQ(vCluster.size(), static_cast<size_t>(RUNS_HERE) + 1);
  ASSERT_EQ(vLocal.size(), vCluster.size());
  for (size_t r = 0; r < vCluster.size(); ++r) {
    EXPECT_EQ(WithoutWallTime(vCluster[r], WALL_SECONDS), WithoutWallTime(vLocal[r], WALL_SECONDS)) << "row " << r;
  }
  EXPECT_EQ(ReadFile(dir.File("out/aggregate.csv")), ReadFile(dir.File("local/aggregate.csv")));
  EXPECT_EQ(ReadFile(dir.File("out/chart.png")), ReadFile(dir.File("local/chart.png")));
}

}  // namespace
