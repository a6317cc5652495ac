// The study window of build/morvex on a private Xvfb, read back and driven with morvex-grab:
// the overlay, the palette, the live curve, the keys, a server that goes away mid-run, and the
// video's frames against the window's pictures.
#include <cairo.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "frame/Management.h"
#include "kit/GrabTool.h"
#include "study/model/StatusPalette.h"
#include "study/state/StateFile.h"
#include "study/video/VideoFile.h"
#include "study/window/StudyOverlay.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::CXvfb;
using morvex_test::SPpm;
using Clock = std::chrono::steady_clock;

const char* const TITLE = "Morvex - Study - seed 5";
const int SIDE = 400;

std::string Settings(const std::string& strSpeed) {
  return "[Country]\nSize 400\nPopulation 4000\nStartSick 40\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
         "[City]\nCitiesAmount 4\n[Human]\nInfectionRate 10\nDeathRate 20\n"
         "[Parallel]\nThreadBase 2\nSimulationDuration 120\n"
         "[Study]\nSeed 5\nWindow on\nSpeed " +
         strSpeed + "\nImmuneCycles -1\nIncubationCycles 1\nTimeSeries ts.csv\nChart chart.png\n";
}

class StudyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.Ok());
    morvex_test::WriteFile(folder.File("Morvex.conf"), Settings("20"));
  }
  void Start() {
    pRun.reset(new morvex_test::CBackgroundMorvex({}, folder.Path(), {"DISPLAY=" + xvfb.Display()}));
    ASSERT_TRUE(morvex_test::GrabInfo(xvfb.Display(), TITLE, 20.0).bFound) << "no study window";
  }
  // The tick the title shows ("... - tick 120 - FPS: 60"), -1 before the first title with one.
  long TitleTick() {
    const std::string strTitle = morvex_test::GrabInfo(xvfb.Display(), TITLE).strTitle;
    const size_t i = strTitle.find(" - tick ");
    return i == std::string::npos ? -1 : std::stol(strTitle.substr(i + 8));
  }
  void WaitForTick(long lTick) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (TitleTick() < lTick && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(TitleTick(), lTick);
  }
  SPpm Picture() {
    SPpm picture;
    EXPECT_TRUE(morvex_test::GrabPicture(xvfb.Display(), TITLE, folder.Path(), &picture));
    return picture;
  }
  bool Keys(const std::vector<std::string>& vKeys) { return morvex_test::GrabKeys(xvfb.Display(), TITLE, vKeys); }
  size_t Lines(const std::string& strFile) {
    const std::string strText = morvex_test::ReadFile(folder.File(strFile));
    return static_cast<size_t>(std::count(strText.begin(), strText.end(), '\n'));
  }

  CXvfb xvfb;
  CTempDir folder;
  std::unique_ptr<morvex_test::CBackgroundMorvex> pRun;
};

// How many pixels of a rectangle differ between two pictures.
size_t Differences(const SPpm& a, const SPpm& b, int x0, int y0, int w, int h) {
  size_t u = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) u += a.At(x, y) != b.At(x, y) ? 1 : 0;
  }
  return u;
}

size_t CountColour(const SPpm& picture, const SRgb& rgb) {
  const uint32_t u = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  size_t uCount = 0;
  for (int y = 0; y < picture.iHeight; ++y) {
    for (int x = 0; x < picture.iWidth; ++x) uCount += picture.At(x, y) == u ? 1 : 0;
  }
  return uCount;
}

TEST_F(StudyWindowTest, OverlayCurveAndPaletteShowAndQEndsTheRunWithItsFiles) {
  Start();
  WaitForTick(40);
  int iX, iY, iW, iH;
  CStudyOverlay::PanelRect(SIDE, SIDE, &iX, &iY, &iW, &iH);
  ASSERT_GT(iW, 0);
  const SPpm first = Picture();
  WaitForTick(TitleTick() + 20);
  const SPpm later = Picture();
  // The curve fills the panel's lower part.
  EXPECT_GT(Differences(first, later, iX, iY + iH / 2, iW, iH / 2), 50u) << "the curve did not change";

  ASSERT_TRUE(Keys({"o"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const SPpm hidden = Picture();
  EXPECT_GT(Differences(later, hidden, iX, iY, iW, iH), static_cast<size_t>(iW * iH / 4)) << "the overlay stayed";
  for (int s = 0; s < STUDY_STATUS_COUNT; ++s) {
    EXPECT_GT(CountColour(hidden, STATUS_COLOURS[s]), 0u) << STATUS_NAMES[s] << " is not on the map";
  }

  ASSERT_TRUE(Keys({"q"}));
  const morvex_test::SRunResult result = pRun->Wait(30);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout;
  EXPECT_NE(result.strStdout.find("Study run interrupted"), std::string::npos) << result.strStdout;
  EXPECT_GT(Lines("ts.csv"), 40u);
  EXPECT_GT(morvex_test::ReadFile(folder.File("chart.png")).size(), 1000u);
}

TEST_F(StudyWindowTest, SpacePausesAndResumesAndSSavesThePicture) {
  Start();
  WaitForTick(20);
  ASSERT_TRUE(Keys({"space"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the title changes once a second
  const long lPaused = TitleTick();
  const size_t uRows = Lines("ts.csv");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_EQ(TitleTick(), lPaused) << "the run went on while paused";
  EXPECT_EQ(Lines("ts.csv"), uRows);

  ASSERT_TRUE(Keys({"s"}));
  std::string strSaved;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (strSaved.empty() && Clock::now() < deadline) {
    const std::string strName =
        "morvex-tick-" + std::string(6 - std::to_string(lPaused).size(), '0') + std::to_string(lPaused) + ".png";
    strSaved = morvex_test::ReadFile(folder.File(strName));
    if (strSaved.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(strSaved.size(), 24u) << "no picture of the paused tick";
  // PNG: width and height as big-endian words at bytes 16 and 20.
  auto word = [&](size_t i) {
    return (static_cast<unsigned char>(strSaved[i]) << 24) | (static_cast<unsigned char>(strSaved[i + 1]) << 16) |
           (static_cast<unsigned char>(strSaved[i + 2]) << 8) | static_cast<unsigned char>(strSaved[i + 3]);
  };
  EXPECT_EQ(word(16), SIDE);
  EXPECT_EQ(word(20), SIDE);

  ASSERT_TRUE(Keys({"space"}));
  WaitForTick(lPaused + 10);
  ASSERT_TRUE(Keys({"Escape"}));
  const morvex_test::SRunResult result = pRun->Wait(30);
  EXPECT_EQ(result.iExitStatus, 0);
  EXPECT_NE(result.strStdout.find("Saved the window's picture of tick " + std::to_string(lPaused)), std::string::npos)
      << result.strStdout;
}

// The server killed mid-run: the program is not ended inside Xlib; the run stops at a tick, every
// file is written (the saved state too, and nothing beside it), and the program ends with 217.
TEST_F(StudyWindowTest, AServerKilledMidRunEndsWith217AndEveryFileWritten) {
  morvex_test::WriteFile(folder.File("Morvex.conf"), Settings("20") + "SaveState st.bin\nSaveEvery 1\n");
  Start();
  WaitForTick(20);
  xvfb.Kill();
  const morvex_test::SRunResult result = pRun->Wait(30);
  ASSERT_TRUE(result.bExited) << "signal " << result.iSignal;
  EXPECT_EQ(result.iExitStatus, 217) << result.strStdout << result.strStderr;
  EXPECT_NE(result.strStdout.find("Error 217 detected: "), std::string::npos);
  const std::string strSeries = morvex_test::ReadFile(folder.File("ts.csv"));
  ASSERT_FALSE(strSeries.empty());
  EXPECT_EQ(strSeries.back(), '\n');
  EXPECT_GT(Lines("ts.csv"), 20u);
  EXPECT_GT(morvex_test::ReadFile(folder.File("chart.png")).size(), 1000u) << "no chart";
  std::vector<SStateSection> vSections;
  std::string strProblem;
  EXPECT_EQ(ReadStateFile(morvex_test::ReadFile(folder.File("st.bin")), "st.bin", &vSections, &strProblem), ERR_NOERROR)
      << strProblem;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".st.bin", 0), 0u) << "left beside the state: " << entry.path();
  }
}

// Saves every cycle: once the run is over, the hidden file its saves were written in is gone, while
// the window still shows the last picture; the state is whole.
TEST_F(StudyWindowTest, OnceTheRunIsOverNothingIsLeftBesideTheState) {
  morvex_test::WriteFile(folder.File("Morvex.conf"), Settings("0") + "Cycles 6\nSaveState st.bin\nSaveEvery 1\n");
  Start();
  // The chart is written last, after the last save.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (morvex_test::ReadFile(folder.File("chart.png")).empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(morvex_test::ReadFile(folder.File("chart.png")).empty()) << "the run did not end";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".st.bin", 0), 0u) << "left beside the state: " << entry.path();
  }
  EXPECT_TRUE(morvex_test::GrabInfo(xvfb.Display(), TITLE).bFound) << "the window is gone: the check came too late";
  std::vector<SStateSection> vSections;
  std::string strProblem;
  EXPECT_EQ(ReadStateFile(morvex_test::ReadFile(folder.File("st.bin")), "st.bin", &vSections, &strProblem), ERR_NOERROR)
      << strProblem;
  pRun->Signal(SIGTERM);
  pRun->Wait(30);
}

// SIGINT or SIGTERM ends a windowed run as it ends a headless one: the window closes at once,
// the files are written and the status is 128 + the signal; also when the run had already come
// to its end and its last picture was shown.
TEST_F(StudyWindowTest, ASignalClosesTheWindowAndEndsTheRun) {
  struct SCase {
    int iSignal;
    const char* szCycles;  // "" runs on; "Cycles 1" ends after 8 ticks and shows its last picture
  };
  for (const SCase& c : {SCase{SIGINT, ""}, SCase{SIGTERM, "Cycles 1\n"}}) {
    SCOPED_TRACE(c.iSignal);
    morvex_test::WriteFile(folder.File("Morvex.conf"), Settings("20") + c.szCycles + "Summary su.csv\n");
    for (const char* szFile : {"su.csv", "chart.png"}) unlink(folder.File(szFile).c_str());
    Start();
    WaitForTick(8);
    const auto tSignal = Clock::now();
    pRun->Signal(c.iSignal);
    const morvex_test::SRunResult result = pRun->Wait(60);
    ASSERT_TRUE(result.bExited) << "signal " << result.iSignal;
    EXPECT_EQ(result.iExitStatus, 128 + c.iSignal) << result.strStdout;
    EXPECT_LT(Clock::now() - tSignal, std::chrono::seconds(20)) << "the window stayed";
    EXPECT_EQ(morvex_test::ReadFile(folder.File("su.csv")).back(), '\n');
    EXPECT_GT(morvex_test::ReadFile(folder.File("chart.png")).size(), 1000u) << "no chart";
  }
}

// The tick and path of the picture that S saved in the folder (-1 while there is none).
long SavedPicture(const std::string& strFolder, std::string* pPath) {
  DIR* pDir = opendir(strFolder.c_str());
  long lTick = -1;
  while (dirent* pEntry = pDir != nullptr ? readdir(pDir) : nullptr) {
    const std::string strName = pEntry->d_name;
    if (strName.rfind("morvex-tick-", 0) != 0 || strName.size() < 16) continue;
    lTick = std::stol(strName.substr(12));
    *pPath = strFolder + "/" + strName;
  }
  if (pDir != nullptr) closedir(pDir);
  return lTick;
}

// A PNG's pixels as words 0x00RRGGBB (empty when it cannot be read whole yet).
std::vector<uint32_t> PngPixels(const std::string& strPath, int* pWidth, int* pHeight) {
  cairo_surface_t* pSurface = cairo_image_surface_create_from_png(strPath.c_str());
  std::vector<uint32_t> vPixels;
  if (cairo_surface_status(pSurface) == CAIRO_STATUS_SUCCESS) {
    *pWidth = cairo_image_surface_get_width(pSurface);
    *pHeight = cairo_image_surface_get_height(pSurface);
    const int iStride = cairo_image_surface_get_stride(pSurface);
    const unsigned char* pData = cairo_image_surface_get_data(pSurface);
    for (int y = 0; y < *pHeight; ++y) {
      const uint32_t* pRow = reinterpret_cast<const uint32_t*>(pData + static_cast<size_t>(y) * iStride);
      for (int x = 0; x < *pWidth; ++x) vPixels.push_back(pRow[x] & 0x00FFFFFFu);
    }
  }
  cairo_surface_destroy(pSurface);
  return vPixels;
}

struct SVideoCase {
  const char* szStudy;  // the video's keys
  const char* szFile;
  bool bPanel;
  double dMinLuma;  // least PSNR in dB of the brightness (INFINITY: the very picture)
};

// A run paused at a tick, the window's picture saved with S and the window closed: the video's
// frame of that tick is the window's picture, exactly as a GIF without the panel (hidden in the
// window with O), and close as H.264 with it (whose panel lacks the window's speed and "paused").
TEST_F(StudyWindowTest, TheVideosFrameOfATickIsTheWindowsPictureOfIt) {
  for (const SVideoCase& c : {SVideoCase{"Video v.gif\nVideoPanel off\n", "v.gif", false, INFINITY},
                              SVideoCase{"Video v.mp4\n", "v.mp4", true, 26.0}}) {
    SCOPED_TRACE(c.szFile);
    morvex_test::WriteFile(folder.File("Morvex.conf"), Settings("20") + "VideoTicks 1\n" + c.szStudy);
    Start();
    WaitForTick(12);
    ASSERT_TRUE(Keys(c.bPanel ? std::vector<std::string>{"space"} : std::vector<std::string>{"space", "o"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the window has shown the last tick
    ASSERT_TRUE(Keys({"s"}));
    std::vector<uint32_t> vWindow;
    std::string strSaved;
    long lTick = -1;
    int iWidth = 0, iHeight = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (vWindow.empty() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lTick = SavedPicture(folder.Path(), &strSaved);
      if (lTick >= 0) vWindow = PngPixels(strSaved, &iWidth, &iHeight);
    }
    ASSERT_EQ(vWindow.size(), static_cast<size_t>(SIDE * SIDE)) << "no picture of the paused tick";
    ASSERT_TRUE(Keys({"q"}));
    EXPECT_EQ(pRun->Wait(30).iExitStatus, 0);
    unlink(strSaved.c_str());
    const morvex_test::SDecodedVideo video = morvex_test::DecodeVideo(folder.File(c.szFile));
    ASSERT_EQ(video.strError, "");
    ASSERT_GT(video.vFrames.size(), static_cast<size_t>(lTick)) << "a frame for each tick up to the paused one";
    const size_t uFrame = static_cast<size_t>(lTick);
    EXPECT_GE(morvex_test::Psnr(video, uFrame, vWindow.data(), iWidth, iHeight, true), c.dMinLuma);
    if (!c.bPanel) {
      EXPECT_TRUE(video.vFrames[uFrame] == vWindow);
    }
  }
}

// A new speed counts at once: from one tick in 50 seconds, eight doublings make five a second.
TEST_F(StudyWindowTest, ASpeedChangeTakesEffectAtOnce) {
  morvex_test::WriteFile(folder.File("Morvex.conf"), Settings("0.02"));
  Start();
  WaitForTick(0);
  ASSERT_TRUE(Keys({"plus", "plus", "plus", "plus", "plus", "plus", "plus", "plus"}));
  WaitForTick(8);
  ASSERT_TRUE(Keys({"q"}));
  EXPECT_EQ(pRun->Wait(30).iExitStatus, 0);
}

}  // namespace
