// One run of a sweep stopped from outside, as GNU Parallel or Slurm stop a job: morvex-sweep run
// passes the signal on, records the status the run ended with, and the run counts as not done.
#include <gtest/gtest.h>

#include "SweepFixture.h"

using namespace sweep_test;

namespace {

TEST(SweepRunTest, ARunStoppedBySigtermRecordsItsStatusAndIsToDoAgain) {
  CTempDir dir;
  // A million cycles: the run is still going when it is stopped after a second.
  WriteSweep(dir, "include world.conf\n[Study]\nCycles 1000000\n[Sweep]\nStudy/Seed = 1..2\n");
  const std::string strTool = BuildDir() + "/morvex-sweep";
  SRunResult result = morvex_test::RunProgram({strTool, "plan", "sweep.conf", "out"}, dir.Path(), 60.0);
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_EQ(result.strStdout, "0000\n0001\n");

  result = morvex_test::RunProgram(
      {"/usr/bin/timeout", "--preserve-status", "-s", "TERM", "1", strTool, "run", dir.File("out"), "1"}, dir.Path(),
      60.0);
  EXPECT_EQ(result.iExitStatus, 128 + 15) << result.strStderr;
  EXPECT_EQ(ReadFile(dir.File("out/runs/0001/status")), "143\n");
  EXPECT_NE(ReadFile(dir.File("out/runs/0001/stdout.txt")).find("interrupted"), std::string::npos);
  EXPECT_EQ(ReadCsv(dir.File("out/runs/0001/summary.csv")).at(1).at(8), "1") << "the summary says interrupted";

  result = morvex_test::RunProgram({strTool, "plan", "sweep.conf", "out"}, dir.Path(), 60.0);
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_EQ(result.strStdout, "0000\n0001\n");
}

TEST(SweepRunTest, ARunNumberOutsideThePlanIsRefused) {
  CTempDir dir;
  WriteSweep(dir);
  const std::string strTool = BuildDir() + "/morvex-sweep";
  ASSERT_EQ(morvex_test::RunProgram({strTool, "plan", "sweep.conf", "out"}, dir.Path(), 60.0).iExitStatus, 0);
  for (const char* szIndex : {"6", "-1", "x", ""}) {
    const SRunResult result = morvex_test::RunProgram({strTool, "run", "out", szIndex}, dir.Path(), 60.0);
    EXPECT_EQ(result.iExitStatus, 1) << szIndex;
    EXPECT_NE(result.strStderr.find("its plan numbers the runs from 0 to 5"), std::string::npos) << result.strStderr;
  }
  EXPECT_EQ(ModifiedNs(RunDir(dir, "out", 0) + "/status"), 0) << "nothing ran";
}

}  // namespace
