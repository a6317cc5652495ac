// The video of a study run drawn by several drawers in turn: frame for frame the video one drawer
// draws, every tick's frame in its place and with its curve, read back exactly from a GIF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Management.h"
#include "study/StudyFixture.h"
#include "study/model/StudyEngine.h"
#include "study/output/Reproduction.h"
#include "study/video/StudyVideo.h"
#include "study/video/VideoFile.h"
#include "support/TestSupport.h"

namespace {

constexpr uint64_t TICKS = 40;

// The frames of a video of TICKS ticks (a frame each) of the same small outbreak, uDrawers drawing.
std::vector<std::vector<uint32_t>> FramesDrawnBy(unsigned uDrawers) {
  morvex_test::CTempDir dir;
  SStudyState state = morvex_test::GridOfHumans(400, 37);
  const SStudyModel model = morvex_test::CertainModel(3);
  CStudyEngine engine(model, SMeasureSettings(), &state, 1);
  CReproduction reproduction;
  reproduction.Begin(model.u64TicksPerCycle, model.u64IncubationTicks, model.u64SickTicks);
  SStudyVideoSetup setup;
  setup.video.strPath = dir.File("v.gif");
  setup.video.eFormat = VIDEO_GIF;
  setup.video.u64TicksPerFrame = 1;
  setup.video.iFramesPerSecond = 25;
  for (const SStudyCity& city : state.vCities) setup.vCities.push_back({city.fX, city.fY, city.fSize});
  setup.fCountrySize = state.fCountrySize;
  setup.u64TicksPerCycle = model.u64TicksPerCycle;
  setup.iScreen = 400;
  setup.uDrawers = uDrawers;
  CStudyVideo video;
  std::string strProblem;
  EXPECT_EQ(video.Open(setup, &strProblem), ERR_NOERROR) << strProblem;
  for (uint64_t t = 0; t <= TICKS; ++t) {
    if (t > 0) engine.Tick();
    EXPECT_TRUE(video.Capture(engine, reproduction, 0.0, t == TICKS, &strProblem)) << strProblem;
  }
  EXPECT_EQ(video.Finish(&strProblem), ERR_NOERROR) << strProblem;
  const morvex_test::SDecodedVideo decoded = morvex_test::DecodeVideo(setup.video.strPath);
  EXPECT_EQ(decoded.strError, "");
  return decoded.vFrames;
}

TEST(StudyVideoDrawers, SeveralDrawersGiveTheFramesOfOne) {
  const std::vector<std::vector<uint32_t>> vOne = FramesDrawnBy(1);
  ASSERT_EQ(vOne.size(), TICKS + 1);
  ASSERT_NE(vOne[1], vOne[TICKS]) << "the frames do not change: make the ticks walk and infect";
  for (unsigned uDrawers : {2u, 3u}) {
    const std::vector<std::vector<uint32_t>> vMany = FramesDrawnBy(uDrawers);
    ASSERT_EQ(vMany.size(), vOne.size()) << uDrawers << " drawers";
    for (size_t f = 0; f < vOne.size(); ++f) EXPECT_TRUE(vMany[f] == vOne[f]) << uDrawers << " drawers, frame " << f;
  }
}

}  // namespace
