// The study engine's model on small hand-made worlds: closeness, the length of a sickness,
// incubation and immunity, deaths against their rate, movement, and the same result on any
// number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "study/StudyFixture.h"

namespace {

using morvex_test::CertainModel;
using morvex_test::MakeStudyState;
using morvex_test::SPlacedHuman;

// Ticks until human u first has eStatus (0 when it has it at the start), at most iLimit.
int TicksUntil(CStudyEngine* pEngine, size_t u, LIVINGSTATUS eStatus, int iLimit) {
  if (pEngine->State().vStatus[u] == eStatus) return 0;
  for (int t = 1; t <= iLimit; ++t) {
    pEngine->Tick();
    if (pEngine->State().vStatus[u] == eStatus) return t;
  }
  return -1;
}

TEST(StudyEngine, CloserThanThreeUnitsIsInfectedAtExactlyThreeNever) {
  // Over many seeds: with an infection rate of 100 the close ones are always infected, the one
  // exactly 3 units away (and the one just beyond) never.
  for (uint64_t u64Seed = 1; u64Seed <= 40; ++u64Seed) {
    SStudyState state = MakeStudyState({{50.0f, 50.0f, SICK},
                                        {52.9f, 50.0f, HEALTHY},
                                        {50.0f, 53.0f, HEALTHY},
                                        {52.0f, 52.1f, HEALTHY},  // 2.9 away on the diagonal
                                        {47.0f, 50.0f, HEALTHY},
                                        {53.01f, 50.0f, HEALTHY}});
    CStudyEngine engine(CertainModel(u64Seed), SMeasureSettings(), &state, 1);
    engine.Tick();
    const std::vector<uint8_t>& v = engine.State().vStatus;
    EXPECT_EQ(v[1], INFECTED) << u64Seed;
    EXPECT_EQ(v[2], HEALTHY) << u64Seed;
    EXPECT_EQ(v[3], INFECTED) << u64Seed;
    EXPECT_EQ(v[4], HEALTHY) << u64Seed;
    EXPECT_EQ(v[5], HEALTHY) << u64Seed;
    EXPECT_EQ(engine.Counts().u64NewInfected, 2u);
  }
}

TEST(StudyEngine, ASicknessLastsExactlyItsCycles) {
  for (uint64_t u64Cycles : {1, 3, 5}) {
    SStudyState state = MakeStudyState({{10.0f, 10.0f, SICK}});
    SStudyModel model = CertainModel();
    model.u64SickTicks = u64Cycles * model.u64TicksPerCycle;
    CStudyEngine engine(model, SMeasureSettings(), &state, 1);
    EXPECT_EQ(TicksUntil(&engine, 0, CURED, 1000), static_cast<int>(u64Cycles * 8)) << u64Cycles;
  }
}

struct SDurationCase {
  uint64_t u64Incubation;  // ticks
  int iInfectedTick;       // the neighbour becomes INFECTED
  int iSickTick;           // and SICK
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SDurationCase& c, std::ostream* pOut) { *pOut << c.u64Incubation << " ticks"; }

class StudyIncubation : public ::testing::TestWithParam<SDurationCase> {};

TEST_P(StudyIncubation, HoldsForItsTicks) {
  SStudyState state = MakeStudyState({{10.0f, 10.0f, SICK}, {11.0f, 10.0f, HEALTHY}});
  SStudyModel model = CertainModel();
  model.u64IncubationTicks = GetParam().u64Incubation;
  CStudyEngine engine(model, SMeasureSettings(), &state, 1);
  EXPECT_EQ(TicksUntil(&engine, 1, INFECTED, 100), GetParam().iInfectedTick);
  EXPECT_EQ(TicksUntil(&engine, 1, SICK, 100) + GetParam().iInfectedTick, GetParam().iSickTick);
}

// An incubation of 0 cycles is one tick: the infected fall sick at the next tick.
INSTANTIATE_TEST_SUITE_P(Cases, StudyIncubation,
                         ::testing::Values(SDurationCase{1, 1, 2}, SDurationCase{8, 1, 9}, SDurationCase{16, 1, 17}));

struct SImmunityCase {
  int64_t i64ImmuneTicks;
  int iHealthyTick;  // -1: never within the test
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SImmunityCase& c, std::ostream* pOut) { *pOut << c.i64ImmuneTicks << " ticks"; }

class StudyImmunity : public ::testing::TestWithParam<SImmunityCase> {};

// A cured human beside a sick one: healthy again once its immunity is over, and infected at the
// very next tick.
TEST_P(StudyImmunity, HoldsForItsTicksThenTheHumanCanBeInfectedAgain) {
  SStudyState state = MakeStudyState({{10.0f, 10.0f, SICK}, {10.5f, 10.0f, CURED}});
  SStudyModel model = CertainModel();
  model.u64SickTicks = 10000;
  model.i64ImmuneTicks = GetParam().i64ImmuneTicks;
  CStudyEngine engine(model, SMeasureSettings(), &state, 1);
  const int iHealthy = TicksUntil(&engine, 1, HEALTHY, 200);
  EXPECT_EQ(iHealthy, GetParam().iHealthyTick);
  if (iHealthy > 0) {
    engine.Tick();
    EXPECT_EQ(engine.State().vStatus[1], INFECTED);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StudyImmunity,
                         ::testing::Values(SImmunityCase{1, 1}, SImmunityCase{8, 8}, SImmunityCase{24, 24},
                                           SImmunityCase{-1, -1}));

// 100,000 sick humans, a death rate of 5 % a tick: the deaths of one tick lie within six standard
// deviations of 5,000 for every seed; none die at a rate of 0.
TEST(StudyEngine, DeathsFollowTheirRate) {
  const size_t uHumans = 100000;
  std::vector<SPlacedHuman> vHumans;
  for (size_t i = 0; i < uHumans; ++i)
    vHumans.push_back({static_cast<float>(i % 400), static_cast<float>(i / 400), SICK});
  const double dMean = 0.05 * uHumans, dSpread = 6.0 * std::sqrt(uHumans * 0.05 * 0.95);
  for (uint64_t u64Seed : {1, 2, 3}) {
    SStudyState state = MakeStudyState(vHumans, 400.0f);
    SStudyModel model = CertainModel(u64Seed);
    model.fDeathRate = 5.0f;
    CStudyEngine engine(model, SMeasureSettings(), &state, 2);
    engine.Tick();
    EXPECT_NEAR(static_cast<double>(engine.Counts().u64NewDead), dMean, dSpread) << u64Seed;
    EXPECT_EQ(engine.Counts().u64Dead, engine.Counts().u64NewDead);
  }
  SStudyState state = MakeStudyState(vHumans, 400.0f);
  CStudyEngine engine(CertainModel(), SMeasureSettings(), &state, 2);
  engine.Tick();
  EXPECT_EQ(engine.Counts().u64Dead, 0u);
}

// Cycles of 4 seconds (16 ticks), journeys of 0.4 s: a journey takes two steps of 0.25/0.4 of the
// remaining way and ends on the goal at the third; the dead stay where they are.
TEST(StudyEngine, HumansWalkToWorkAndHomeAndTheDeadStay) {
  SStudyState state = MakeStudyState({{10.0f, 10.0f, HEALTHY, 20.0f, 10.0f}, {10.0f, 30.0f, DEAD, 20.0f, 30.0f}});
  SStudyModel model = CertainModel();
  model.u64TicksPerCycle = 16;
  model.fTravelSeconds = 0.4f;
  CStudyEngine engine(model, SMeasureSettings(), &state, 1);
  for (int t = 1; t < 16; ++t) engine.Tick();
  EXPECT_EQ(engine.State().vX[0], 10.0f);  // home mode: nobody moves
  engine.Tick();                           // tick 16: work mode
  EXPECT_FLOAT_EQ(engine.State().vX[0], 10.0f + 10.0f * 0.625f);
  engine.Tick();
  EXPECT_FLOAT_EQ(engine.State().vX[0], 16.25f + 3.75f * 0.625f);
  engine.Tick();
  EXPECT_EQ(engine.State().vX[0], 20.0f);
  EXPECT_EQ(engine.State().vMoving[0], NOTMOVING);
  for (int t = 19; t <= 35; ++t) engine.Tick();  // home mode again from tick 32
  EXPECT_EQ(engine.State().vX[0], 10.0f);
  EXPECT_EQ(engine.State().vX[1], 10.0f);
}

// A world with movement, commuting, every status and every measure: every tick's counts and the
// final state are the same on 1, 2 and 5 threads.
TEST(StudyEngine, AnyNumberOfThreadsGivesTheSameRun) {
  std::vector<SPlacedHuman> vHumans;
  for (int i = 0; i < 6000; ++i) {
    const float fX = static_cast<float>((i * 37) % 200) + 0.25f * static_cast<float>(i % 4);
    const float fY = static_cast<float>((i * 53) % 100);
    vHumans.push_back({fX, fY, i % 50 == 0 ? SICK : HEALTHY, static_cast<float>((i * 91) % 200),
                       100.0f + static_cast<float>((i * 17) % 100)});
  }
  SMeasureSettings measures;
  measures.dIsolateSick = 50.0;
  measures.bStopCommute = true;
  measures.dStopCommuteAbove = 5.0;
  measures.bCloseWork = true;
  measures.dCloseWorkAbove = 10.0;
  measures.dCloseWorkShare = 20.0;
  measures.bVaccinate = true;
  measures.u64VaccinateFromCycle = 2;
  measures.u64VaccinatePerCycle = 100;
  SStudyModel model = CertainModel(99);
  model.fInfectionRate = 20.0f;
  model.fDeathRate = 0.5f;
  model.i64ImmuneTicks = 40;

  std::vector<std::vector<uint64_t>> vRuns;
  std::vector<SStudyState> vFinal;
  for (unsigned uThreads : {1u, 2u, 5u}) {
    SStudyState state = MakeStudyState(vHumans, 200.0f);
    for (size_t i = 0; i < state.Size(); ++i) {
      if (i % 3 == 0) state.vFlags[i] |= FLAG_COMMUTER;
    }
    CStudyEngine engine(model, measures, &state, uThreads);
    std::vector<uint64_t> vCounts;
    for (int t = 0; t < 300; ++t) {
      const SStudyCounts& c = engine.Tick();
      vCounts.insert(vCounts.end(), {c.u64Healthy, c.u64Infected, c.u64Sick, c.u64Cured, c.u64Dead, c.u64NewInfected,
                                     c.u64Vaccinated, engine.ActiveMeasures()});
    }
    vRuns.push_back(vCounts);
    vFinal.push_back(state);
  }
  ASSERT_GT(vRuns[0][8 * 299 + 4], 0u) << "nobody died: the run does not exercise death";
  for (size_t r = 1; r < vRuns.size(); ++r) {
    EXPECT_EQ(vRuns[r], vRuns[0]);
    EXPECT_EQ(vFinal[r].vStatus, vFinal[0].vStatus);
    EXPECT_EQ(vFinal[r].vX, vFinal[0].vX);
    EXPECT_EQ(vFinal[r].vY, vFinal[0].vY);
    EXPECT_EQ(vFinal[r].vFlags, vFinal[0].vFlags);
  }
}

}  // namespace
