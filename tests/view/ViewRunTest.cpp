// Whole runs of build/morvex showing their window on a private Xvfb, watched with morvex-grab.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "kit/GrabTool.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::CXvfb;
using morvex_test::SGrabInfo;
using morvex_test::SPpm;
using morvex_test::SRunResult;
using Clock = std::chrono::steady_clock;

const char* const TITLE = "Morvex - Disease Simulator";

std::string SmallCountry(const std::string& strSize, int iDuration) {
  return "[Country]\nSize = " + strSize +
         "\nPopulation = 200\nStartSick = 40\nFamilyUnit = 4\nRateOtherCities = 10\nCycleDuration = 2\n"
         "[City]\nCitiesAmount = 4\nNames = Alpha,Beta,Gamma,Delta\n"
         "[Human]\nInfectionRate = 5\nDeathRate = 1\n"
         "[Parallel]\nThreadBase = 2\nThreadOverlapCheck = 1\nSimulationDuration = " +
         std::to_string(iDuration) + "\n";
}

class ViewRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(xvfb.Ok()) << "Xvfb did not start"; }

  // Starts the program in the background on the private display.
  std::future<SRunResult> StartRun(const std::string& strSize, int iDuration) {
    morvex_test::WriteFile(folder.File("Morvex.conf"), SmallCountry(strSize, iDuration));
    tStarted = Clock::now();
    const std::string strDisplay = "DISPLAY=" + xvfb.Display();
    const std::string strPath = folder.Path();
    return std::async(std::launch::async,
                      [strDisplay, strPath] { return morvex_test::RunMorvex({}, strPath, 60.0, {strDisplay}); });
  }

  double SecondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - tStarted).count(); }

  CXvfb xvfb;
  CTempDir folder;
  Clock::time_point tStarted;
};

size_t CountColour(const SPpm& picture, uint32_t uRgb) {
  size_t uCount = 0;
  for (int y = 0; y < picture.iHeight; ++y) {
    for (int x = 0; x < picture.iWidth; ++x) uCount += picture.At(x, y) == uRgb ? 1 : 0;
  }
  return uCount;
}

TEST_F(ViewRunTest, ARunShowsTheCountryWithItsFrameRateAndEndsAboutASecondAfterItsDuration) {
  std::future<SRunResult> run = StartRun("300", 3);

  const SGrabInfo info = morvex_test::GrabInfo(xvfb.Display(), TITLE, 10.0);
  ASSERT_TRUE(info.bFound) << "no window appeared";
  EXPECT_EQ(info.iWidth, 300);
  EXPECT_EQ(info.iHeight, 300);
  EXPECT_EQ(info.strTitle.rfind(TITLE, 0), 0u) << info.strTitle;

  // The window may be caught before its first frame: look again until the country shows.
  SPpm picture;
  bool bGrabbed = false;
  do {
    bGrabbed = morvex_test::GrabPicture(xvfb.Display(), TITLE, folder.Path(), &picture);
  } while ((!bGrabbed || CountColour(picture, 0x808000) == 0) && SecondsSinceStart() < 2.5);
  ASSERT_TRUE(bGrabbed);
  ASSERT_EQ(picture.iWidth, 300);
  EXPECT_GT(CountColour(picture, 0x808000), 0u) << "no dark yellow city half";
  EXPECT_GT(CountColour(picture, 0x008080), 0u) << "no dark cyan city half";
  EXPECT_GT(CountColour(picture, 0x00FF00) + CountColour(picture, 0xFF0000), 0u) << "no human dots";

  const std::string strPrefix = std::string(TITLE) + " - Morvex - FPS: ";
  bool bFps = false;
  while (!bFps && SecondsSinceStart() < 10.0) {
    const SGrabInfo later = morvex_test::GrabInfo(xvfb.Display(), TITLE);
    bFps = later.bFound && morvex_test::IsFrameRateTitle(later.strTitle, strPrefix);
    if (!bFps) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(bFps) << "the title never showed the frame rate";

  const SRunResult result = run.get();
  EXPECT_TRUE(result.bExited) << result.strStdout << result.strStderr;
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  // The view ends at the first frame with more than 3 whole seconds elapsed: between 3 and 4
  // seconds after the start; the margin above is for a busy machine.
  EXPECT_GE(result.dSeconds, 2.9);
  EXPECT_LT(result.dSeconds, 10.0);
  EXPECT_FALSE(morvex_test::GrabInfo(xvfb.Display(), TITLE).bFound) << "the window outlived the run";
}

TEST_F(ViewRunTest, ACloseRequestEndsTheRunWithinTheJoinDeadline) {
  std::future<SRunResult> run = StartRun("299.4", 60);
  const SGrabInfo info = morvex_test::GrabInfo(xvfb.Display(), TITLE, 10.0);
  ASSERT_TRUE(info.bFound) << "no window appeared";
  // The screen is the country size rounded to the nearest whole number.
  EXPECT_EQ(info.iWidth, 299);
  EXPECT_EQ(info.iHeight, 299);

  const Clock::time_point tClose = Clock::now();
  ASSERT_TRUE(morvex_test::GrabClose(xvfb.Display(), TITLE));
  const SRunResult result = run.get();
  const double dAfterClose = std::chrono::duration<double>(Clock::now() - tClose).count();
  EXPECT_TRUE(result.bExited) << result.strStdout << result.strStderr;
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  // The movement thread still has most of its 60 seconds: the joins give it 5 and interrupt it.
  EXPECT_LT(dAfterClose, 10.0);
}

// The X server killed in the middle of a run with busy workers: the program is not ended inside
// Xlib; it joins its threads and ends with 217 and its report line.
TEST_F(ViewRunTest, AServerKilledMidRunEndsWith217AfterTheJoins) {
  morvex_test::WriteFile(folder.File("Morvex.conf"),
                         "[Country]\nSize = 300\nPopulation = 3000\nStartSick = 300\nFamilyUnit = 4\n"
                         "RateOtherCities = 10\nCycleDuration = 2\n[City]\nCitiesAmount = 4\n"
                         "[Human]\nInfectionRate = 50\nDeathRate = 1\n"
                         "[Parallel]\nThreadBase = 8\nThreadOverlapCheck = 1\nSimulationDuration = 60\n");
  const std::string strDisplay = "DISPLAY=" + xvfb.Display();
  const std::string strPath = folder.Path();
  std::future<SRunResult> run = std::async(
      std::launch::async, [strDisplay, strPath] { return morvex_test::RunMorvex({}, strPath, 60.0, {strDisplay}); });
  ASSERT_TRUE(morvex_test::GrabInfo(xvfb.Display(), TITLE, 15.0).bFound) << "no window appeared";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const Clock::time_point tKilled = Clock::now();
  xvfb.Kill();

  const SRunResult result = run.get();
  const double dAfterKill = std::chrono::duration<double>(Clock::now() - tKilled).count();
  EXPECT_TRUE(result.bExited) << "signal " << result.iSignal << result.strStdout << result.strStderr;
  EXPECT_EQ(result.iExitStatus, 217) << result.strStdout << result.strStderr;
  EXPECT_NE(result.strStdout.find("Error 217 detected: Error CREATE_VISUAL_CONSTRUCT_FAIL"), std::string::npos)
      << result.strStdout;
  EXPECT_NE(result.strStderr.find("connection to the X server was lost"), std::string::npos) << result.strStderr;
  // The joins give the threads 5 seconds, then interrupt them.
  EXPECT_LT(dAfterKill, 15.0);
}

TEST_F(ViewRunTest, WithoutADisplayTheRunEndsWith217) {
  morvex_test::WriteFile(folder.File("Morvex.conf"), SmallCountry("300", 1));
  const SRunResult result = morvex_test::RunMorvex({}, folder.Path(), 60.0, {"DISPLAY="});
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.iExitStatus, 217);
  EXPECT_NE(result.strStdout.find("CREATE_VISUAL_CONSTRUCT_FAIL"), std::string::npos) << result.strStdout;
  EXPECT_NE(result.strStderr.find("cannot open the X display"), std::string::npos) << result.strStderr;
}

}  // namespace
