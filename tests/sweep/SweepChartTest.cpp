// The gathered chart of a sweep whose settings name several keys: it is drawn, whatever the
// number of keys in a setting's name.
#include <gtest/gtest.h>

#include <filesystem>

#include "SweepFixture.h"
#include "study/output/ChartPicture.h"

using namespace sweep_test;

namespace {

TEST(SweepChartTest, ASweepCrossingFourKeysGathersWithItsChart) {
  CTempDir dir;
  WriteSweep(dir,
             "include world.conf\n[Study]\nCycles 2\n[Sweep]\nHuman/InfectionRate = 20, 40\n"
             "Interventions/IsolateSick = 0, 50\nCountry/RateOtherCities = 5, 10\nHuman/DeathRate = 1, 2\n");
  const SRunResult result = RunSweep({"sweep.conf", "out", "--jobs", "4"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  EXPECT_EQ(ReadCsv(dir.File("out/settings.csv")).size(), 1u + 16u);
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("out/chart.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_EQ(picture.iWidth, 1200);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/chart.png.tmp")));
}

}  // namespace
