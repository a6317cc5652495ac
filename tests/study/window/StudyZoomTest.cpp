// The study window of a country larger than the window, on a private Xvfb, driven with the mouse
// through morvex-grab: the whole country is shown scaled (every city in sight, each pixel in the
// colours of its humans), the wheel zooms in at the pointer until a family's dots stand apart, a
// drag moves the picture, and 0 shows the whole country again exactly as at first.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/GrabTool.h"
#include "study/model/StatusPalette.h"
#include "study/window/ViewZoom.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::SPpm;
using Clock = std::chrono::steady_clock;

const char* const TITLE = "Morvex - Study - seed 3";
constexpr int SIDE = 300;           // the window
constexpr double COUNTRY = 3000.0;  // the country: ten units a pixel when seen whole

// 400,000 humans in 9 cities; one tick in 50 seconds, so the picture holds still.
const char* const SETTINGS =
    "[Country]\nSize 3000\nPopulation 400000\nStartSick 4000\nCycleDuration 2\nFamilyUnit 4\nRateOtherCities 10\n"
    "[City]\nCitiesAmount 9\n[Parallel]\nThreadBase 2\nSimulationDuration 120\n"
    "[Study]\nSeed 3\nWindow on\nWindowSize 300\nSpeed 0.02\n";

bool IsStatusColour(uint32_t u) {
  for (const SRgb& rgb : STATUS_COLOURS) {
    if (u == ((uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b)) return true;
  }
  return false;
}

// The sizes of the groups of touching pixels in status colours.
std::vector<size_t> DotSizes(const SPpm& picture) {
  std::vector<char> vSeen(static_cast<size_t>(picture.iWidth) * static_cast<size_t>(picture.iHeight), 0);
  std::vector<size_t> vSizes;
  for (int y0 = 0; y0 < picture.iHeight; ++y0) {
    for (int x0 = 0; x0 < picture.iWidth; ++x0) {
      if (vSeen[static_cast<size_t>(y0 * picture.iWidth + x0)] || !IsStatusColour(picture.At(x0, y0))) continue;
      size_t uSize = 0;
      std::vector<std::pair<int, int>> vStack = {{x0, y0}};
      vSeen[static_cast<size_t>(y0 * picture.iWidth + x0)] = 1;
      while (!vStack.empty()) {
        const auto [x, y] = vStack.back();
        vStack.pop_back();
        ++uSize;
        for (const auto& [dx, dy] : {std::pair<int, int>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= picture.iWidth || ny >= picture.iHeight) continue;
          char& cSeen = vSeen[static_cast<size_t>(ny * picture.iWidth + nx)];
          if (cSeen || !IsStatusColour(picture.At(nx, ny))) continue;
          cSeen = 1;
          vStack.push_back({nx, ny});
        }
      }
      vSizes.push_back(uSize);
    }
  }
  return vSizes;
}

class StudyZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.Ok());
    morvex_test::WriteFile(folder.File("Morvex.conf"), SETTINGS);
    pRun.reset(new morvex_test::CBackgroundMorvex({}, folder.Path(), {"DISPLAY=" + xvfb.Display()}));
    ASSERT_TRUE(morvex_test::GrabInfo(xvfb.Display(), TITLE, 30.0).bFound) << "no study window";
  }
  void TearDown() override {
    if (pRun) {
      morvex_test::GrabKeys(xvfb.Display(), TITLE, {"q"});
      EXPECT_EQ(pRun->Wait(30).iExitStatus, 0);
    }
  }
  SPpm Picture() {
    SPpm picture;
    EXPECT_TRUE(morvex_test::GrabPicture(xvfb.Display(), TITLE, folder.Path(), &picture));
    return picture;
  }
  // The picture once it has held still for half a second: the view and the engine's frame for it
  // have caught up with what was sent.
  SPpm SettledPicture() {
    SPpm last = Picture();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      SPpm now = Picture();
      if (now.vRgb == last.vRgb) return now;
      last = now;
    }
    ADD_FAILURE() << "the picture did not settle";
    return last;
  }
  bool Send(const std::vector<std::pair<std::string, std::string>>& vActions) {
    return morvex_test::GrabSend(xvfb.Display(), TITLE, vActions);
  }

  morvex_test::CXvfb xvfb;
  morvex_test::CTempDir folder;
  std::unique_ptr<morvex_test::CBackgroundMorvex> pRun;
};

TEST_F(StudyZoomTest, WheelAndDragZoomAndMoveTheViewAndZeroShowsTheWholeCountryAgain) {
  ASSERT_TRUE(Send({{"key", "o"}}));  // the picture alone, without the panel
  const SPpm whole = SettledPicture();
  // Every city is in sight: the middle of each cell of the 3 x 3 grid shows a city or its humans.
  for (int cx = 0; cx < 3; ++cx) {
    for (int cy = 0; cy < 3; ++cy) {
      const int x = SIDE / 6 + cx * SIDE / 3, y = SIDE / 6 + cy * SIDE / 3;
      EXPECT_NE(whole.At(x, y), 0u) << "nothing of the city at " << x << "," << y;
    }
  }
  // Seen whole, the humans of a pixel are blended: no dots, but large patches of colour.
  const std::vector<size_t> vWhole = DotSizes(whole);
  ASSERT_FALSE(vWhole.empty());

  // Zoomed in far enough at the middle of the first city's homes, a family's dots stand apart.
  int iSteps = 0;
  for (double dScale = SIDE / COUNTRY; dScale < 16.0; dScale *= CViewZoom::STEP) ++iSteps;
  ASSERT_TRUE(Send({{"wheel", "50,25," + std::to_string(iSteps)}}));
  const SPpm close = SettledPicture();
  const std::vector<size_t> vClose = DotSizes(close);
  ASSERT_GE(vClose.size(), 3u) << "no dots";
  for (size_t uSize : vClose) EXPECT_LE(uSize, 25u) << "dots run together";

  // A drag moves the picture with the pointer.
  ASSERT_TRUE(Send({{"drag", "150,150,210,150"}}));
  const SPpm moved = SettledPicture();
  size_t uSame = 0, uAll = 0;
  for (int y = 0; y < SIDE; ++y) {
    for (int x = 60; x < SIDE; ++x, ++uAll) uSame += moved.At(x, y) == close.At(x - 60, y) ? 1 : 0;
  }
  EXPECT_GT(uSame, uAll * 95 / 100) << "the picture did not move by the drag";

  ASSERT_TRUE(Send({{"key", "0"}}));
  EXPECT_EQ(SettledPicture().vRgb, whole.vRgb) << "0 does not show the first picture again";
}

}  // namespace
