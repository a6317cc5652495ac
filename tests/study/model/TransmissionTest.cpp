// Who infected whom on small hand-made worlds: the lowest number among the sick whose draw hit is
// the infector, whichever side searches and on any number of threads; generations and places; and
// R0 of a well-mixed group against its value worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "study/StudyFixture.h"

namespace {

using morvex_test::CertainModel;
using morvex_test::MakeStudyState;
using morvex_test::SPlacedHuman;

std::vector<SInfection> Flatten(const InfectionBlocks& vBlocks) {
  std::vector<SInfection> vAll;
  for (const auto& vBlock : vBlocks) vAll.insert(vAll.end(), vBlock.begin(), vBlock.end());
  return vAll;
}

struct SAttributionCase {
  bool bPull;  // more sick than healthy: the healthy search
  unsigned uThreads;
};

std::ostream& operator<<(std::ostream& os, const SAttributionCase& c) {
  return os << (c.bPull ? "pull" : "push") << " on " << c.uThreads << " threads";
}

class Attribution : public ::testing::TestWithParam<SAttributionCase> {};

// Healthy 2 has the sick 1, 3 and 6 within reach (6 nearest, 1 farthest); healthy 5 has 3 and 6.
// With a certain infection every draw hits, so the lowest numbers, 1 and 3, are the infectors.
// Six more humans far from everyone and from each other tip the balance: more sick than healthy
// make the healthy search, more healthy the sick.
TEST_P(Attribution, TheLowestNumberAmongTheSickWhoseDrawHitIsTheInfector) {
  std::vector<SPlacedHuman> vHumans = {{90.0f, 90.0f, HEALTHY}, {10.0f, 12.9f, SICK}, {10.0f, 10.0f, HEALTHY},
                                       {12.0f, 10.5f, SICK},    {60.0f, 60.0f, SICK}, {12.5f, 11.0f, HEALTHY},
                                       {10.5f, 10.0f, SICK}};
  for (int i = 0; i < 6; ++i) {
    vHumans.push_back({30.0f + 5.0f * static_cast<float>(i), 80.0f, GetParam().bPull ? SICK : HEALTHY});
  }
  SStudyState state = MakeStudyState(vHumans);
  state.vGeneration[3] = 4;
  CStudyEngine engine(CertainModel(7), SMeasureSettings(), &state, GetParam().uThreads);
  engine.SetKeepInfections(true);
  engine.Tick();
  const std::vector<SInfection> vInfections = Flatten(engine.NewInfections());
  ASSERT_EQ(vInfections.size(), 2u);
  EXPECT_EQ(vInfections[0].uHuman, 2u);
  EXPECT_EQ(vInfections[0].uInfector, 1u);
  EXPECT_EQ(vInfections[0].uGeneration, 1u);
  EXPECT_EQ(vInfections[1].uHuman, 5u);
  EXPECT_EQ(vInfections[1].uInfector, 3u);
  EXPECT_EQ(vInfections[1].uGeneration, 5u);
  EXPECT_EQ(engine.State().vGeneration[5], 5u);
  const SInfectionTally& tally = engine.NewTally();
  EXPECT_EQ(tally.u64Infections, 2u);
  EXPECT_EQ(tally.u64ByFirstSick, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Attribution,
                         ::testing::Values(SAttributionCase{false, 1}, SAttributionCase{false, 2},
                                           SAttributionCase{false, 5}, SAttributionCase{true, 1},
                                           SAttributionCase{true, 2}, SAttributionCase{true, 5}));

// Where an infection happens is where the infected human stands: its home, its work place, or
// anywhere else.
TEST(Transmission, ThePlaceIsWhereTheInfectedHumanStands) {
  // Each healthy human stands next to a sick one of its own, 20 units from the others.
  std::vector<SPlacedHuman> vHumans;
  const INFECTIONPLACE aWanted[] = {PLACE_HOME, PLACE_WORK, PLACE_WAY};
  for (int i = 0; i < 3; ++i) {
    const float fX = 10.0f + 20.0f * static_cast<float>(i);
    vHumans.push_back({fX, 10.0f, SICK});
    vHumans.push_back({fX + 1.0f, 10.0f, HEALTHY, fX + 40.0f, 50.0f});
  }
  SStudyState state = MakeStudyState(vHumans);
  // Human 3 stands at its work place, human 5 between its home and work.
  state.vX[3] = state.vWorkX[3];
  state.vY[3] = state.vWorkY[3];
  state.vX[2] = state.vX[3] - 1.0f;
  state.vY[2] = state.vY[3];
  state.vX[5] = state.vX[4] + 0.5f;
  state.vY[5] = state.vY[4] + 0.5f;
  SStudyModel model = CertainModel(3);
  model.u64TicksPerCycle = 1000;  // nobody sets out during the tick
  CStudyEngine engine(model, SMeasureSettings(), &state, 1);
  engine.SetKeepInfections(true);
  engine.Tick();
  const std::vector<SInfection> vInfections = Flatten(engine.NewInfections());
  ASSERT_EQ(vInfections.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(vInfections[i].uHuman, 2 * i + 1);
    EXPECT_EQ(vInfections[i].ePlace, aWanted[i]) << "human " << 2 * i + 1;
    EXPECT_EQ(engine.NewTally().aPlaces[static_cast<size_t>(aWanted[i])], 1u);
  }
}

// One sick human among iHealthy healthy ones at the same spot, with an incubation longer than its
// sickness, so it alone infects: each healthy one is infected by it unless all its draws miss
// while it spreads. It spreads in each tick of its sickness until the tick it dies (a death draw
// of rate q each tick): E[R0] = N sum_t P(T = t) (1 - (1 - p)^t).
TEST(Transmission, R0OfAWellMixedGroupMatchesItsValueByHand) {
  const int iHealthy = 100, iSeeds = 300;
  SStudyModel model = CertainModel(1);
  model.fInfectionRate = 2.0f;
  model.fDeathRate = 3.0f;
  model.u64IncubationTicks = 1000;
  model.u64TicksPerCycle = 1000;  // nobody walks
  std::vector<SPlacedHuman> vHumans(static_cast<size_t>(iHealthy) + 1, SPlacedHuman{40.0f, 40.0f, HEALTHY});
  vHumans[0].eStatus = SICK;

  // The ticks it spreads at most: those it starts sick when it cannot die.
  int iTicks = 0;
  {
    SStudyModel immortal = model;
    immortal.fDeathRate = 0.0f;
    SStudyState state = MakeStudyState(vHumans);
    CStudyEngine engine(immortal, SMeasureSettings(), &state, 1);
    for (; engine.State().vStatus[0] == SICK && iTicks < 1000; ++iTicks) engine.Tick();
  }
  ASSERT_EQ(iTicks, static_cast<int>(model.u64SickTicks));
  const double p = model.fInfectionRate / 100.0, q = model.fDeathRate / 100.0;
  double dExpected = 0.0;
  for (int t = 0; t <= iTicks; ++t) {
    const double dProbability = t < iTicks ? std::pow(1.0 - q, t) * q : std::pow(1.0 - q, t);
    dExpected += dProbability * (1.0 - std::pow(1.0 - p, t));
  }
  dExpected *= iHealthy;

  double dSum = 0.0, dSquares = 0.0;
  for (int iSeed = 1; iSeed <= iSeeds; ++iSeed) {
    model.u64Seed = static_cast<uint64_t>(iSeed);
    SStudyState state = MakeStudyState(vHumans);
    CStudyEngine engine(model, SMeasureSettings(), &state, 2);
    double dCaused = 0.0;
    for (int t = 0; t < iTicks; ++t) {
      engine.Tick();
      const SInfectionTally& tally = engine.NewTally();
      dCaused += static_cast<double>(tally.u64ByFirstSick);
      // Nobody leaves home: every infection is one at home.
      ASSERT_EQ(tally.aPlaces[PLACE_HOME], tally.u64Infections);
    }
    dSum += dCaused;
    dSquares += dCaused * dCaused;
  }
  const double dMean = dSum / iSeeds;
  const double dError = std::sqrt((dSquares / iSeeds - dMean * dMean) / (iSeeds - 1));
  EXPECT_NEAR(dMean, dExpected, 5.0 * dError) << "standard error " << dError;
  EXPECT_GT(dError, 0.0);
}

}  // namespace
