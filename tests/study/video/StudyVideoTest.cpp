// The video of a study run, from outside: build/morvex runs, FFmpeg's libraries read the file
// back. A run without a display writes a frame every VideoTicks ticks and one of its last tick,
// at the asked rate and the window's size (made even); a run stopped by SIGTERM leaves a file that
// plays to its last frame.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "study/video/VideoFile.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::DecodeVideo;
using morvex_test::ReadFile;
using morvex_test::SDecodedVideo;
using morvex_test::WriteFile;

// 3,000 humans in four cities on an odd side, cycles of 2 seconds (8 ticks).
std::string VideoConf(const std::string& strStudy) {
  return "[Country]\nSize 301\nPopulation 3000\nStartSick 30\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
         "[City]\nCitiesAmount 4\n[Human]\nInfectionRate 10\nDeathRate 5\n[Parallel]\nThreadBase 2\n"
         "[Study]\nSeed 9\nWindow off\nTimeSeries ts.csv\n" +
         strStudy;
}

// The last tick of a TimeSeries: the first field of its last row.
uint64_t LastTick(const std::string& strSeries) {
  const size_t uStart = strSeries.rfind('\n', strSeries.size() - 2) + 1;
  return std::stoull(strSeries.substr(uStart, strSeries.find(',', uStart) - uStart));
}

// Frames of a run of u64Ticks ticks: ticks 0, k, 2k ... and the last.
size_t FramesOf(uint64_t u64Ticks, uint64_t u64PerFrame) {
  return static_cast<size_t>(u64Ticks / u64PerFrame + 1 + (u64Ticks % u64PerFrame != 0 ? 1 : 0));
}

TEST(StudyVideo, AHeadlessRunWritesAFrameEveryVideoTicksAndTheLastWithoutADisplay) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"), VideoConf("Cycles 2\n"));
  // The name's ending in any letter case; the other keys by their options.
  const morvex_test::SRunResult result =
      morvex_test::RunMorvex({"-yf=v.Mp4", "-yk", "3", "-yj", "25"}, dir.Path(), 60, {"DISPLAY="});
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  EXPECT_EQ(result.strStderr, "") << "the libraries say nothing";
  const SDecodedVideo video = DecodeVideo(dir.File("v.Mp4"));
  EXPECT_EQ(video.strError, "");
  EXPECT_EQ(video.strCodec, "h264");
  EXPECT_EQ(video.iWidth, 302) << "an odd side is padded";
  EXPECT_EQ(video.iHeight, 302);
  EXPECT_NEAR(video.dRate, 25.0, 0.01);
  EXPECT_EQ(video.vFrames.size(), FramesOf(16, 3)) << "ticks 0, 3 ... 15 and 16";
}

// SIGTERM while frames are being written: the run ends at a tick with 143, and the file is whole,
// every frame up to that tick's in it.
TEST(StudyVideo, ARunStoppedBySigtermLeavesAVideoThatPlaysToItsLastFrame) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"), VideoConf("Cycles 100000\nVideo v.mp4\n"));
  morvex_test::CBackgroundMorvex run({}, dir.Path(), {"DISPLAY="});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadFile(dir.File("ts.csv")).size() < 8000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.Signal(SIGTERM);
  const morvex_test::SRunResult result = run.Wait(60);
  ASSERT_TRUE(result.bExited) << "signal " << result.iSignal;
  EXPECT_EQ(result.iExitStatus, 128 + SIGTERM) << result.strStdout;
  const uint64_t u64LastTick = LastTick(ReadFile(dir.File("ts.csv")));
  EXPECT_GT(u64LastTick, 40u);
  const SDecodedVideo video = DecodeVideo(dir.File("v.mp4"));
  EXPECT_EQ(video.strError, "");
  EXPECT_EQ(video.vFrames.size(), FramesOf(u64LastTick, 2));
}

}  // namespace
