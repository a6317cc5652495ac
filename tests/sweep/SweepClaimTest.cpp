// Two copies of one run, as an array submitted twice or a job retried while the first copy goes
// on make them: the second leaves the run to the first; the first killed halfway leaves the run
// not done, never done with cut files; and its stale claim is taken over by the next copy, which
// makes the run whole. A claim that no copy made (a symbolic link in its place, one naming a
// live process that is no copy of the sweep) never holds a run for good.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SweepFixture.h"

using namespace sweep_test;

namespace {

// Starts copy A of run 0, waits until its morvex has written rows, starts copy B, copies A's claim
// into the sweep "alone" and asks its status, then kills A with SIGKILL and prints
// "b=<B's status> a=<A's signal status>".
const char* const kTwoCopies = R"SH(tool="$1"
"$tool" run out 0 >a.out 2>a.err &
a=$!
size() { stat -c %s out/runs/0000/attempt-*/timeseries.csv 2>/dev/null || echo 0; }
for i in $(seq 600); do [ "$(size)" -gt 400 ] && break; sleep 0.1; done
"$tool" run out 0 >b.out 2>b.err
b=$?
cp out/runs/0000/claim alone/runs/0000/claim
"$tool" status alone >c.out 2>&1
kill -KILL "$a"
wait "$a"
echo "b=$b a=$?")SH";

TEST(SweepClaimTest, ASecondCopyLeavesTheRunAloneAndAKilledCopysClaimIsTakenOver) {
  CTempDir dir;
  // 4,000 cycles: several seconds, so copy A is still under way when B starts and when it is killed.
  WriteSweep(dir, "include world.conf\n[Study]\nCycles 4000\n[Sweep]\nStudy/Seed = 1\n");
  const std::string strTool = BuildDir() + "/morvex-sweep";
  for (const char* szOut : {"out", "alone"}) {
    ASSERT_EQ(morvex_test::RunProgram({strTool, "plan", "sweep.conf", szOut}, dir.Path(), 60.0).iExitStatus, 0);
  }
  SRunResult result = morvex_test::RunProgram({"/bin/bash", "-c", kTwoCopies, "driver", strTool}, dir.Path(), 120.0);
  EXPECT_EQ(result.strStdout, "b=0 a=137\n") << result.strStderr;
  EXPECT_NE(ReadFile(dir.File("b.err")).find("run 0000 is under way in another copy (host "), std::string::npos)
      << ReadFile(dir.File("b.err"));
  // A live copy of another sweep holds no run of this one.
  EXPECT_NE(ReadFile(dir.File("c.out")).find("run 0000 was stopped without a status"), std::string::npos)
      << ReadFile(dir.File("c.out"));

  // Not done: no status, and the status says why.
  EXPECT_FALSE(std::filesystem::exists(RunDir(dir, "out", 0) + "/status"));
  result = morvex_test::RunProgram({strTool, "status", "out"}, dir.Path(), 60.0);
  EXPECT_EQ(result.iExitStatus, 3);
  EXPECT_NE(result.strStdout.find("run 0000 was stopped without a status: the copy that ran it"), std::string::npos)
      << result.strStdout;
  EXPECT_EQ(morvex_test::RunProgram({strTool, "plan", "sweep.conf", "out"}, dir.Path(), 60.0).strStdout, "0000\n");

  // The next copy takes the stale claim over and makes the run whole: the same files as a run
  // that nothing disturbed, its claim and attempt folder gone.
  result = morvex_test::RunProgram({strTool, "run", "out", "0"}, dir.Path(), 120.0);
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  ASSERT_EQ(morvex_test::RunProgram({strTool, "run", "alone", "0"}, dir.Path(), 120.0).iExitStatus, 0);
  for (const char* szFile : {"timeseries.csv", "cities.csv"}) {
    EXPECT_EQ(ReadFile(RunDir(dir, "out", 0) + "/" + szFile), ReadFile(RunDir(dir, "alone", 0) + "/" + szFile))
        << szFile;
  }
  std::vector<std::string> vLeft;
  for (const auto& entry : std::filesystem::directory_iterator(RunDir(dir, "out", 0))) {
    vLeft.push_back(entry.path().filename().string());
  }
  std::sort(vLeft.begin(), vLeft.end());
  EXPECT_EQ(vLeft, (std::vector<std::string>{"Morvex.conf", "cities.csv", "reproduction.csv", "status", "stderr.txt",
                                             "stdout.txt", "summary.csv", "timeseries.csv"}));
  result = morvex_test::RunProgram({strTool, "status", "out"}, dir.Path(), 60.0);
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout;
}

// A plan of one short run in out/.
std::string PlanOne(const CTempDir& dir) {
  WriteSweep(dir, "include world.conf\n[Sweep]\nStudy/Seed = 1\n");
  const std::string strTool = BuildDir() + "/morvex-sweep";
  EXPECT_EQ(morvex_test::RunProgram({strTool, "plan", "sweep.conf", "out"}, dir.Path(), 60.0).iExitStatus, 0);
  return strTool;
}

TEST(SweepClaimTest, ASymbolicLinkInTheClaimsPlaceIsNamedAsOneToRemove) {
  CTempDir dir;
  const std::string strTool = PlanOne(dir);
  const std::string strClaim = RunDir(dir, "out", 0) + "/claim";
  WriteFile(dir.File("target"), "kept\n");
  std::filesystem::create_symlink(dir.File("target"), strClaim);
  const std::string strLine = strClaim + " is a symbolic link, which no copy of the sweep makes: remove it";
  SRunResult result = morvex_test::RunProgram({strTool, "run", "out", "0"}, dir.Path(), 60.0);
  EXPECT_EQ(result.iExitStatus, 1);
  EXPECT_NE(result.strStderr.find(strLine), std::string::npos) << result.strStderr;
  result = morvex_test::RunProgram({strTool, "status", "out"}, dir.Path(), 60.0);
  EXPECT_EQ(result.iExitStatus, 3);
  EXPECT_NE(result.strStdout.find("run 0000 cannot be claimed: " + strLine), std::string::npos) << result.strStdout;
  EXPECT_TRUE(std::filesystem::is_symlink(strClaim));
  EXPECT_EQ(ReadFile(dir.File("target")), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(RunDir(dir, "out", 0) + "/status"));
}

// The process start time of /proc/<pid>/stat (its 22nd field), as a claim keeps it.
std::string StartTimeOf(int iPid) {
  std::ifstream in("/proc/" + std::to_string(iPid) + "/stat");
  const std::string strStat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(strStat.substr(strStat.rfind(')') + 1));
  std::string strField;
  for (int i = 3; i <= 22; ++i) fields >> strField;
  return strField;
}

TEST(SweepClaimTest, AClaimOfALiveProcessThatIsNoCopyOfTheSweepIsTakenOver) {
  CTempDir dir;
  const std::string strTool = PlanOne(dir);
  char szHost[256] = {};
  gethostname(szHost, sizeof(szHost) - 1);
  // Process 1 lives as long as this machine, with its real start time.
  WriteFile(RunDir(dir, "out", 0) + "/claim", "host=" + std::string(szHost) + "\npid=1\nstart=" + StartTimeOf(1) +
                                                  "\njob=\nsince=2026-12-17 14:03:05 UTC\n");
  const SRunResult result = morvex_test::RunProgram({strTool, "run", "out", "0"}, dir.Path(), 60.0);
  EXPECT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_EQ(result.strStderr.find("under way in another copy"), std::string::npos) << result.strStderr;
  EXPECT_EQ(ReadFile(RunDir(dir, "out", 0) + "/status").substr(0, 2), "0\n");
  EXPECT_FALSE(std::filesystem::exists(RunDir(dir, "out", 0) + "/claim"));
}

}  // namespace
