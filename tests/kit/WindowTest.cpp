// The kit's window and frame loop under a private Xvfb, read back with morvex-grab.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kit/GrabTool.h"
#include "kit/PixelGameEngine.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::CXvfb;
using morvex_test::SGrabInfo;
using morvex_test::SPpm;
using Clock = std::chrono::steady_clock;

// The helpers look for a window whose title begins with this text, so they still find it after the
// frame rate has been appended.
const char* const TITLE = "Morvex - Disease Simulator";

// Draws a fixed picture; at frame iGrabFrame reads the window back; ends after iLastFrame frames
// (or never, for iLastFrame 0, until a close request or 30 seconds).
class CProbeEngine : public olc::PixelGameEngine {
 public:
  bool bCreateResult = true;
  int iGrabFrame = 0;
  int iLastFrame = 3;
  std::string strDisplay, strFolder;

  int iCreates = 0, iDestroys = 0;
  // Atomic because another thread polls it while frames run. The plain fields are set before Start
  // or read after it has returned.
  std::atomic<int> iFrames{0};
  // Both start outside the range of real frame times, so the first frame replaces them.
  float fMinElapsed = 1e9f, fMaxElapsed = -1.0f;
  SGrabInfo grabInfo;
  bool bGrabbed = false;
  SPpm picture;

  bool OnUserCreate() override {
    ++iCreates;
    sAppName = "Probe";
    // The 30-second limit of an open-ended run counts from here.
    tStart = Clock::now();
    return bCreateResult;
  }

  bool OnUserUpdate(float fElapsed) override {
    // Frames count from 1, so the default iGrabFrame of 0 never matches and nothing is grabbed.
    const int iFrame = ++iFrames;
    fMinElapsed = std::min(fMinElapsed, fElapsed);
    fMaxElapsed = std::max(fMaxElapsed, fElapsed);
    DrawPicture();
    // The grab holds up the loop while the tool runs. Every frame draws the same picture, so it
    // does not matter which one the window is showing.
    if (iFrame == iGrabFrame) {
      grabInfo = morvex_test::GrabInfo(strDisplay, TITLE, 5.0);
      bGrabbed = morvex_test::GrabPicture(strDisplay, TITLE, strFolder, &picture);
    }
    if (iLastFrame == 0) {
      // Keep the CPU for the server and the test thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return Clock::now() - tStart < std::chrono::seconds(30);
    }
    // With iLastFrame 5, frames 1 to 4 return true and the fifth returns false, which makes
    // exactly five calls.
    return iFrame < iLastFrame;
  }

  bool OnUserDestroy() override {
    ++iDestroys;
    return true;
  }

  // Later shapes cover earlier ones, so the order is part of the picture. The halves differ and
  // two opposite corners have their own colours, so a mirrored picture or one shifted by a pixel
  // does not compare equal.
  void DrawPicture() {
    Clear(olc::DARK_CYAN);
    FillRect(0, 0, ScreenWidth() / 2, ScreenHeight(), olc::DARK_YELLOW);
    FillCircle(ScreenWidth() / 2, ScreenHeight() / 2, 5, olc::RED);
    Draw(ScreenWidth() - 1, ScreenHeight() - 1, olc::WHITE);
    Draw(0, 0, olc::GREY);
  }

 private:
  Clock::time_point tStart;
};

// Same 0xRRGGBB layout as SPpm::At, without alpha, so the two can be compared directly.
uint32_t Rgb(const olc::Pixel& p) { return (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b; }

class WindowTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.Ok()) << "Xvfb did not start";
    // Start finds its server through DISPLAY, so this must be set before a test calls it.
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    // This is set on the class and not on the engine, so each test sets it again for its own
    // parameter.
    olc::PixelGameEngine::AllowSharedMemory(GetParam());
    engine.strDisplay = xvfb.Display();
    engine.strFolder = folder.Path();
    ASSERT_EQ(engine.Construct(64, 48, 1, 1, false, false, false), olc::OK);
  }

  // Members are destroyed in reverse order, so the engine goes first and the server it drew on
  // last.
  CXvfb xvfb;
  CTempDir folder;
  CProbeEngine engine;
};

// Both ways of presenting: a shared-memory image and plain XPutImage.
INSTANTIATE_TEST_SUITE_P(Presentation, WindowTest, ::testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Shm" : "PutImage"; });

TEST_P(WindowTest, ShowsTheDrawTargetInAFixedWindowUntilAFrameReturnsFalse) {
  engine.iGrabFrame = 3;
  engine.iLastFrame = 5;
  ASSERT_EQ(engine.Start(), olc::OK);

  EXPECT_EQ(engine.iCreates, 1);
  EXPECT_EQ(engine.iFrames.load(), 5);
  EXPECT_EQ(engine.iDestroys, 1);
  EXPECT_GE(engine.fMinElapsed, 0.0f);
  // The bound is loose because the time of the grab in frame 3 may count towards a frame.
  EXPECT_LT(engine.fMaxElapsed, 10.0f);

  ASSERT_TRUE(engine.grabInfo.bFound);
  EXPECT_EQ(engine.grabInfo.strTitle, TITLE);
  EXPECT_EQ(engine.grabInfo.iWidth, 64);
  EXPECT_EQ(engine.grabInfo.iHeight, 48);
  ASSERT_TRUE(engine.bGrabbed);
  ASSERT_EQ(engine.picture.iWidth, 64);
  ASSERT_EQ(engine.picture.iHeight, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(engine.picture.At(x, y), Rgb(engine.GetDrawTargetPixel(x, y))) << x << "," << y;
    }
  }
  // The window is gone once Start has returned.
  EXPECT_FALSE(morvex_test::GrabInfo(xvfb.Display(), TITLE).bFound);
}

TEST_P(WindowTest, OnUserCreateFalseEndsBeforeTheFirstFrame) {
  engine.bCreateResult = false;
  ASSERT_EQ(engine.Start(), olc::OK);
  EXPECT_EQ(engine.iCreates, 1);
  EXPECT_EQ(engine.iFrames.load(), 0);
  // The destroy call comes even when creation returned false.
  EXPECT_EQ(engine.iDestroys, 1);
}

// A frame rate in the title after a second, then the window manager's close request ends the loop.
TEST_P(WindowTest, TitleShowsTheFrameRateAndACloseRequestEndsTheLoop) {
  engine.iLastFrame = 0;
  std::string strTitle;
  Clock::time_point tCloseSent;
  // Start blocks this thread until the loop ends, so a second one has to watch the title and close
  // the window. Its results are read only after join.
  std::thread observer([&] {
    const std::string strPrefix = std::string(TITLE) + " - Probe - FPS: ";
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
      const SGrabInfo info = morvex_test::GrabInfo(xvfb.Display(), TITLE, 5.0);
      if (info.bFound && morvex_test::IsFrameRateTitle(info.strTitle, strPrefix)) {
        strTitle = info.strTitle;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The close request is sent even if no frame rate was seen in 15 seconds; the test then fails
    // on the empty title and does not wait for the engine's own limit. The time is taken first, so
    // the 5 seconds below include running the tool.
    tCloseSent = Clock::now();
    morvex_test::GrabClose(xvfb.Display(), TITLE);
  });
  const olc::rcode result = engine.Start();
  const Clock::time_point tEnded = Clock::now();
  observer.join();

  EXPECT_EQ(result, olc::OK);
  EXPECT_FALSE(strTitle.empty()) << "no frame rate appeared in the title";
  EXPECT_EQ(engine.iDestroys, 1);
  EXPECT_LT(std::chrono::duration<double>(tEnded - tCloseSent).count(), 5.0) << "the close request was not honoured";
}

// The X server ends while frames are drawn: the loop stops, OnUserDestroy runs, Start reports the
// failure, and the test process is still alive to see it (Xlib's default would have ended it).
TEST_P(WindowTest, ALostServerEndsTheLoopAndStartFails) {
  engine.iLastFrame = 0;
  std::thread killer([&] {
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    // Ten frames make sure that the server is lost in the running loop and not while the window is
    // being opened.
    while (engine.iFrames.load() < 10 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    xvfb.Kill();
  });
  testing::internal::CaptureStderr();
  const olc::rcode result = engine.Start();
  const std::string strError = testing::internal::GetCapturedStderr();
  killer.join();

  EXPECT_EQ(result, olc::FAIL);
  EXPECT_GE(engine.iFrames.load(), 10);
  EXPECT_EQ(engine.iDestroys, 1);
  EXPECT_NE(strError.find("connection to the X server was lost"), std::string::npos) << strError;
}

TEST(WindowlessTest, StartWithoutADisplayFailsWithOneLine) {
  // An earlier test in the same process may have left DISPLAY set.
  unsetenv("DISPLAY");
  CProbeEngine engine;
  ASSERT_EQ(engine.Construct(10, 10, 1, 1), olc::OK);
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine.Start(), olc::FAIL);
  const std::string strError = testing::internal::GetCapturedStderr();
  EXPECT_NE(strError.find("cannot open the X display"), std::string::npos) << strError;
  // One newline means one line of output, so Xlib or the engine adding a second message fails the
  // test.
  EXPECT_EQ(std::count(strError.begin(), strError.end(), '\n'), 1);
  EXPECT_EQ(engine.iCreates, 0);
}

TEST(WindowlessTest, StartWithoutAScreenFails) {
  // Construct is left out on purpose: Start has to fail before OnUserCreate and say something on
  // stderr, whatever the wording.
  CProbeEngine engine;
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine.Start(), olc::FAIL);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(engine.iCreates, 0);
}

}  // namespace
