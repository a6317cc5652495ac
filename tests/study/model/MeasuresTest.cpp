// Each intervention on a small world with a fixed seed: isolation keeps the sick at home, a travel
// stop keeps everyone in their own city and switches at its thresholds, closure keeps the same
// share at home, vaccination protects about its efficacy's share; and isolation lowers the peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "study/StudyFixture.h"

namespace {

using morvex_test::CertainModel;
using morvex_test::MakeStudyState;
using morvex_test::SPlacedHuman;

// Two cities side by side: x 0 to 100 (the first half of the humans) and 110 to 210, homes in the
// upper half, work places in the lower; every fourth human works in the other city.
SStudyState TwoCities(int iHumans, int iSickEvery) {
  std::vector<SPlacedHuman> v;
  for (int i = 0; i < iHumans; ++i) {
    const bool bWest = i < iHumans / 2;
    const float fLeft = bWest ? 0.0f : 110.0f, fOther = bWest ? 110.0f : 0.0f;
    const float fX = fLeft + static_cast<float>((i * 37) % 100), fY = static_cast<float>((i * 13) % 50);
    const float fWorkLeft = i % 4 < 2 ? fLeft : fOther;
    v.push_back({fX, fY, i % iSickEvery == 0 ? SICK : HEALTHY, fWorkLeft + static_cast<float>((i * 53) % 100),
                 50.0f + static_cast<float>((i * 29) % 50)});
  }
  SStudyState s = MakeStudyState(v, 210.0f);
  const uint64_t u64East = static_cast<uint64_t>(iHumans / 2);
  s.vCities = {{"West", 0.0f, 0.0f, 100.0f, 0, 0, 1}, {"East", 110.0f, 0.0f, 100.0f, u64East, u64East, 1}};
  for (int i = 0; i < iHumans; ++i) {
    if (i % 4 >= 2) s.vFlags[i] |= FLAG_COMMUTER;
  }
  return s;
}

SStudyModel EpidemicModel(uint64_t u64Seed) {
  SStudyModel m = CertainModel(u64Seed);
  m.fInfectionRate = 8.0f;
  m.fDeathRate = 0.1f;
  m.u64SickTicks = 16;
  m.i64ImmuneTicks = -1;
  return m;
}

bool AtHome(const SStudyState& s, size_t i) {
  const size_t uHome = s.HomeOf(i, s.CityOf(i));
  return s.vX[i] == s.vHomeX[uHome] && s.vY[i] == s.vHomeY[uHome];
}

TEST(Measures, IsolatedSickNeverLeaveHome) {
  SStudyState state = TwoCities(4000, 10);
  SMeasureSettings measures;
  measures.dIsolateSick = 100.0;
  // Infected at home at the start, many fall sick while standing at work.
  SStudyModel model = EpidemicModel(4);
  model.u64IncubationTicks = 10;
  CStudyEngine engine(model, measures, &state, 2);
  std::vector<float> vLastDistance(state.Size(), 0.0f);
  size_t uSickAtWorkTime = 0, uFellSickAtWork = 0;
  for (int t = 1; t <= 120; ++t) {
    engine.Tick();
    const SStudyState& s = engine.State();
    for (size_t i = 0; i < s.Size(); ++i) {
      const float fDistance = std::hypot(s.vX[i] - s.vHomeX[i], s.vY[i] - s.vHomeY[i]);  // a home each
      // A human who falls sick at work walks home; from then on it only comes nearer, and a journey
      // being shorter than a tick, it is home two ticks after it fell sick.
      if (s.vStatus[i] == SICK && s.vSince[i] < static_cast<uint32_t>(t)) {
        EXPECT_LE(fDistance, vLastDistance[i]) << "human " << i << " tick " << t;
        if ((t / 8) % 2 == 1) uSickAtWorkTime += AtHome(s, i) ? 1 : 0;
        if ((s.vFlags[i] & FLAG_ISOLATING) && s.vSince[i] + 2 <= static_cast<uint32_t>(t)) {
          EXPECT_TRUE(AtHome(s, i)) << "human " << i << " sick since tick " << s.vSince[i] << ", tick " << t;
          uFellSickAtWork += (s.vSince[i] / 8) % 2 == 1 && s.vSince[i] % 8 != 0 ? 1 : 0;
        }
      }
      vLastDistance[i] = fDistance;
    }
  }
  EXPECT_GT(uSickAtWorkTime, 1000u) << "the test saw too few sick humans in work time";
  EXPECT_GT(uFellSickAtWork, 1000u) << "the test saw too few humans fall sick in work time";
}

TEST(Measures, ATravelStopKeepsEveryoneInTheirCityAndSwitchesAtItsThresholds) {
  SStudyState state = TwoCities(4000, 20);  // 5 % sick at the start
  SMeasureSettings measures;
  measures.bStopCommute = true;
  measures.dStopCommuteAbove = 8.0;
  SStudyModel model = EpidemicModel(9);
  model.fInfectionRate = 4.0f;
  CStudyEngine engine(model, measures, &state, 2);
  bool bActive = false, bWasOn = false, bWasOffAgain = false;
  double dShare = 100.0 * 200 / 4000;
  for (int t = 1; t <= 400; ++t) {
    // The rule, from the counts at the end of the tick before.
    if (dShare > 8.0) bActive = true;
    if (dShare < 4.0) bActive = false;
    const SStudyCounts& c = engine.Tick();
    ASSERT_EQ((engine.ActiveMeasures() & MEASURE_COMMUTE_STOP) != 0, bActive) << "tick " << t;
    if (bActive) {
      bWasOn = true;
      const SStudyState& s = engine.State();
      for (size_t i = 0; i < s.Size(); ++i) {
        ASSERT_EQ(s.vX[i] < 105.0f, s.CityOf(i) == 0) << "human " << i << " in the other city at tick " << t;
      }
    } else if (bWasOn) {
      bWasOffAgain = true;
    }
    dShare = 100.0 * static_cast<double>(c.u64Sick) / static_cast<double>(c.Total() - c.u64Dead);
  }
  EXPECT_TRUE(bWasOn && bWasOffAgain) << "the outbreak did not cross both thresholds";
}

TEST(Measures, ClosureKeepsTheSameChosenShareAtHome) {
  SStudyState state = TwoCities(10000, 100);
  SMeasureSettings measures;
  measures.bCloseWork = true;
  measures.dCloseWorkAbove = 0.0;
  measures.dCloseWorkShare = 30.0;
  SStudyModel model = EpidemicModel(2);
  model.fInfectionRate = 0.0f;  // the sick stay 1 %: the closure stays in force
  model.u64SickTicks = 100000;
  CStudyEngine engine(model, measures, &state, 2);
  std::vector<uint8_t> vChosen;
  for (size_t i = 0; i < state.Size(); ++i) vChosen.push_back((state.vFlags[i] & FLAG_CLOSURE) ? 1 : 0);
  const double dChosen = static_cast<double>(std::count(vChosen.begin(), vChosen.end(), 1));
  EXPECT_NEAR(dChosen, 3000.0, 6.0 * std::sqrt(10000 * 0.3 * 0.7));
  for (int t = 1; t <= 40; ++t) {
    engine.Tick();
    if (t % 16 != 12) continue;  // well into work time (cycles of 8 ticks; odd cycles are work)
    const SStudyState& s = engine.State();
    for (size_t i = 0; i < s.Size(); ++i) {
      const bool bChosen = (s.vFlags[i] & FLAG_CLOSURE) != 0;
      ASSERT_EQ(bChosen, vChosen[i] == 1) << "the chosen changed";
      if (s.vStatus[i] == DEAD) continue;  // the dead stay where they died
      ASSERT_EQ(AtHome(s, i), bChosen) << "human " << i << " at tick " << t;
    }
  }
}

TEST(Measures, VaccinationProtectsAboutItsEfficacyAndNoMoreThanTheHealthy) {
  // 10,000 healthy and 500 sick beside them, vaccination of 2,000 a cycle from cycle 1 with an
  // efficacy of 60 %.
  std::vector<SPlacedHuman> v;
  for (int i = 0; i < 10000; ++i) v.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), HEALTHY});
  SStudyState state = MakeStudyState(v, 120.0f);
  SMeasureSettings measures;
  measures.bVaccinate = true;
  measures.u64VaccinateFromCycle = 1;
  measures.u64VaccinatePerCycle = 2000;
  measures.dVaccineEfficacy = 60.0;
  SStudyModel model = CertainModel(5);
  model.fInfectionRate = 0.0f;
  CStudyEngine engine(model, measures, &state, 2);
  for (int t = 1; t <= 8; ++t) engine.Tick();
  EXPECT_EQ(engine.Counts().u64Vaccinated, 2000u);
  size_t uProtected = 0;
  for (uint8_t uFlags : state.vFlags) uProtected += (uFlags & FLAG_PROTECTED) ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(uProtected), 1200.0, 6.0 * std::sqrt(2000 * 0.6 * 0.4));
  for (int t = 9; t <= 8 * 8; ++t) engine.Tick();
  EXPECT_EQ(engine.Counts().u64Vaccinated, 10000u) << "never more than there are healthy humans";
  EXPECT_TRUE(engine.ActiveMeasures() & MEASURE_VACCINATION);
}

TEST(Measures, TheProtectedAreNeverInfected) {
  std::vector<SPlacedHuman> v = {{50.0f, 50.0f, SICK}};
  for (int i = 0; i < 2000; ++i) v.push_back({50.0f + 0.001f * static_cast<float>(i % 100), 50.0f, HEALTHY});
  SStudyState state = MakeStudyState(v);
  for (size_t i = 1; i < state.Size(); i += 2) state.vFlags[i] |= FLAG_VACCINATED | FLAG_PROTECTED;
  CStudyEngine engine(CertainModel(3), SMeasureSettings(), &state, 2);
  engine.Tick();
  for (size_t i = 1; i < state.Size(); ++i) EXPECT_EQ(state.vStatus[i] == HEALTHY, i % 2 == 1) << i;
}

// Vaccinated while the outbreak runs and nobody walks (all work places closed, so the grid is sorted
// once): the protected are never infected from then on.
TEST(Measures, TheProtectedAreNeverInfectedWhileNobodyWalks) {
  std::vector<SPlacedHuman> v = {{50.0f, 50.0f, SICK}};
  for (int i = 0; i < 2000; ++i) v.push_back({50.0f + 0.001f * static_cast<float>(i % 100), 50.0f, HEALTHY});
  SStudyState state = MakeStudyState(v);
  SMeasureSettings measures;
  measures.bVaccinate = true;
  measures.u64VaccinateFromCycle = 1;
  measures.u64VaccinatePerCycle = 2000;
  measures.dVaccineEfficacy = 100.0;
  measures.bCloseWork = true;
  measures.dCloseWorkAbove = 0.0;
  measures.dCloseWorkShare = 100.0;
  SStudyModel model = CertainModel(8);
  model.fInfectionRate = 0.1f;
  model.i64ImmuneTicks = -1;
  CStudyEngine engine(model, measures, &state, 2);
  size_t uProtected = 0;
  for (int t = 1; t <= 40; ++t) {
    engine.Tick();
    uProtected = 0;
    for (size_t i = 0; i < state.Size(); ++i) {
      if (!(state.vFlags[i] & FLAG_PROTECTED)) continue;
      ++uProtected;
      ASSERT_EQ(state.vStatus[i], HEALTHY) << "human " << i << " at tick " << t;
    }
  }
  EXPECT_GT(uProtected, 200u) << "too few were vaccinated while still healthy";
  EXPECT_GT(engine.Counts().u64Cured + engine.Counts().u64Sick, 100u) << "too few were infected";
}

// A world from Morvex's own generator, one human a home, so that infection happens at work: over
// 20 seeds, isolating 90 % of the sick lowers the median peak of the sick well below none.
uint64_t PeakSick(uint64_t u64Seed, double dIsolate) {
  SStudyState state = morvex_test::SmallCountry(u64Seed, "1");
  SMeasureSettings measures;
  measures.dIsolateSick = dIsolate;
  SStudyModel model = EpidemicModel(u64Seed);
  model.fInfectionRate = 10.0f;
  model.u64SickTicks = 24;
  CStudyEngine engine(model, measures, &state, 2);
  uint64_t u64Peak = 0;
  for (int t = 0; t < 8 * 40; ++t) u64Peak = std::max(u64Peak, engine.Tick().u64Sick);
  return u64Peak;
}

TEST(Measures, IsolatingTheSickLowersTheMedianPeak) {
  std::vector<uint64_t> vNone, vIsolated;
  for (uint64_t u64Seed = 1; u64Seed <= 20; ++u64Seed) {
    vNone.push_back(PeakSick(u64Seed, 0.0));
    vIsolated.push_back(PeakSick(u64Seed, 90.0));
  }
  std::sort(vNone.begin(), vNone.end());
  std::sort(vIsolated.begin(), vIsolated.end());
  EXPECT_LT(vIsolated[10] * 2, vNone[10]) << "median peak " << vIsolated[10] << " against " << vNone[10];
}

}  // namespace
