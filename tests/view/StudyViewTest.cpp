// The study view without a window: what one frame draws from a published tick, and what the keys
// do to the run's control.
#include <gtest/gtest.h>

#include "study/CountHistory.h"
#include "study/StatusPalette.h"
#include "study/StudyControl.h"
#include "study/StudySnapshot.h"
#include "view/StudyOverlay.h"
#include "view/StudyView.h"
#include "world/Humans.h"

namespace {

olc::Pixel PixelOf(const SRgb& rgb) { return olc::Pixel(rgb.r, rgb.g, rgb.b); }

class StudyViewTest : public ::testing::Test {
 protected:
  StudyViewTest() : snapshot(5), control(4.0) {}
  void SetUp() override {
    setup.vCities = {{0.0f, 0.0f, 100.0f}};
    setup.pSnapshot = &snapshot;
    setup.pHistory = &history;
    setup.pControl = &control;
    setup.u64Seed = 3;
    setup.u64TicksPerCycle = 8;
  }
  // Humans of every status at (10, 10), (30, 10) ... along a row, published as tick 12.
  void PublishRow(int iY) {
    SStudyFrame& frame = snapshot.Back();
    const LIVINGSTATUS aStatus[5] = {HEALTHY, INFECTED, SICK, CURED, DEAD};
    for (int i = 0; i < 5; ++i) {
      frame.vPixelX[i] = static_cast<int16_t>(10 + 20 * i);
      frame.vPixelY[i] = static_cast<int16_t>(iY);
      frame.vStatus[i] = static_cast<uint8_t>(aStatus[i]);
    }
    frame.u64Tick = 12;
    frame.counts.u64Healthy = 5;
    snapshot.Publish();
    history.Append(frame.counts);
  }

  CStudySnapshot snapshot;
  CCountHistory history;
  CStudyControl control;
  SStudyViewSetup setup;
};

TEST_F(StudyViewTest, AFrameShowsEveryStatusInItsColourAndSize) {
  CStudyView view(setup);
  ASSERT_EQ(view.Construct(120, 120, 1, 1, false, false, false), olc::OK);
  PublishRow(60);  // below the corner where the panel would be: the picture is too small for it anyway
  view.DrawFrame();
  const STUDYSTATUS aOrder[5] = {STUDY_HEALTHY, STUDY_INFECTED, STUDY_SICK, STUDY_CURED, STUDY_DEAD};
  for (int i = 0; i < 5; ++i) {
    const int x = 10 + 20 * i;
    EXPECT_EQ(view.GetDrawTargetPixel(x, 60), PixelOf(STATUS_COLOURS[aOrder[i]])) << STATUS_NAMES[aOrder[i]];
    EXPECT_EQ(view.GetDrawTargetPixel(x + 1, 61), PixelOf(STATUS_COLOURS[aOrder[i]]));
    // The sick and the cured are the larger dots.
    const bool bLarge = aOrder[i] == STUDY_SICK || aOrder[i] == STUDY_CURED;
    EXPECT_EQ(view.GetDrawTargetPixel(x + 2, 60) == PixelOf(STATUS_COLOURS[aOrder[i]]), bLarge);
  }
  EXPECT_EQ(view.GetDrawTargetPixel(95, 20), olc::DARK_YELLOW);
  EXPECT_EQ(view.GetDrawTargetPixel(95, 80), olc::DARK_CYAN);
  EXPECT_EQ(view.GetDrawTargetPixel(110, 20), olc::BLACK);
  EXPECT_EQ(view.FrameRateTitle(57), "Morvex - Study - seed 3 - tick 12 - FPS: 57");
}

TEST_F(StudyViewTest, TheOverlayCoversItsCornerUntilOHidesIt) {
  setup.vCities = {{0.0f, 0.0f, 800.0f}};
  CStudyView view(setup);
  ASSERT_EQ(view.Construct(400, 400, 1, 1, false, false, false), olc::OK);
  int iX, iY, iW, iH;
  CStudyOverlay::PanelRect(400, 400, &iX, &iY, &iW, &iH);
  ASSERT_GT(iW * iH, 0);
  PublishRow(380);
  view.DrawFrame();
  size_t uCovered = 0;
  for (int y = iY; y < iY + iH; ++y) {
    for (int x = iX; x < iX + iW; ++x) uCovered += view.GetDrawTargetPixel(x, y) != olc::DARK_YELLOW ? 1 : 0;
  }
  EXPECT_GT(uCovered, static_cast<size_t>(iW * iH) * 9 / 10) << "the panel should tint its whole corner";
  view.OnKeyPressed(olc::O);
  view.DrawFrame();
  EXPECT_EQ(view.GetDrawTargetPixel(iX + iW / 2, iY + iH / 2), olc::DARK_YELLOW);
}

TEST_F(StudyViewTest, KeysPauseChangeTheSpeedAndClose) {
  CStudyView view(setup);
  ASSERT_EQ(view.Construct(50, 50, 1, 1, false, false, false), olc::OK);
  view.OnKeyPressed(olc::SPACE);
  EXPECT_TRUE(control.Paused());
  view.OnKeyPressed(olc::SPACE);
  EXPECT_FALSE(control.Paused());
  view.OnKeyPressed(olc::PLUS);
  EXPECT_EQ(control.Speed(), 8.0);
  view.OnKeyPressed(olc::MINUS);
  view.OnKeyPressed(olc::MINUS);
  EXPECT_EQ(control.Speed(), 2.0);
  view.OnKeyPressed(olc::OTHER);
  EXPECT_EQ(control.Speed(), 2.0);
  EXPECT_TRUE(view.OnUserUpdate(0.01f));
  view.OnKeyPressed(olc::Q);
  EXPECT_FALSE(view.OnUserUpdate(0.01f));

  // As fast as possible stays so: there is no speed to double or halve.
  control.SetSpeed(0.0);
  CStudyView other(setup);
  other.OnKeyPressed(olc::PLUS);
  other.OnKeyPressed(olc::MINUS);
  EXPECT_EQ(control.Speed(), 0.0);
}

}  // namespace
