// The search for humans close to a sick one: the engine's cell grid against a plain scan of the
// whole population, and the draw thresholds against the plain comparison of a draw with a rate.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "study/StudyFixture.h"
#include "study/model/StudyRandom.h"

namespace {

using morvex_test::CertainModel;
using morvex_test::MakeStudyState;
using morvex_test::SPlacedHuman;

// Who is infected at tick u64Tick, from the state at its start, found by testing every pair of the
// population.
std::vector<uint8_t> InfectedByPlainScan(const SStudyState& s, const SStudyModel& model, uint64_t u64Tick) {
  std::vector<uint8_t> vInfected(s.Size(), 0);
  for (size_t i = 0; i < s.Size(); ++i) {
    if (s.vStatus[i] != SICK) continue;
    if (StudyEventHappens(model.fDeathRate, model.u64Seed, u64Tick, i, 0, DRAW_DEATH)) continue;
    for (size_t h = 0; h < s.Size(); ++h) {
      if (s.vStatus[h] != HEALTHY) continue;
      const float fDX = s.vX[i] - s.vX[h], fDY = s.vY[i] - s.vY[h];
      if (fDX * fDX + fDY * fDY >= 9.0f) continue;
      if (StudyEventHappens(model.fInfectionRate, model.u64Seed, u64Tick, i, h, DRAW_INFECTION)) vInfected[h] = 1;
    }
  }
  return vInfected;
}

// Crowded worlds with humans on cell borders and at a distance of about 3 from each other; with
// few sick (the sick look for the healthy) or with many (the healthy look for the sick).
std::vector<SPlacedHuman> RandomCrowd(uint64_t u64Seed, float fSide, bool bMostlySick) {
  std::mt19937 engine(static_cast<uint32_t>(u64Seed));
  std::uniform_real_distribution<float> position(0.0f, fSide);
  std::vector<SPlacedHuman> v;
  for (int i = 0; i < 1500; ++i) {
    float fX = position(engine), fY = position(engine);
    if (i % 7 == 0) fX = 1.5f * static_cast<float>(static_cast<int>(fX / 1.5f));  // on a cell border
    v.push_back({fX, fY, (i % 9 == 0) != bMostlySick ? SICK : HEALTHY});
    if (i % 11 == 0) v.push_back({fX + 3.0f, fY, HEALTHY});  // exactly 3 away: never close
    if (i % 13 == 0) v.push_back({fX, fY + 2.999f, HEALTHY});
  }
  return v;
}

// Tick after tick: nobody walks, so the grid is sorted once and its marks then follow the
// infections, the sick falling ill after a tick's incubation and the deaths, while the search turns
// from the sick's side to the healthy's as the sick come to outnumber them.
TEST(StudyNeighbours, TheGridInfectsExactlyWhomAPlainScanInfects) {
  for (uint64_t u64Seed = 1; u64Seed <= 12; ++u64Seed) {
    for (float fSide : {30.0f, 60.0f, 200.0f}) {
      SStudyState state = MakeStudyState(RandomCrowd(u64Seed, fSide, u64Seed % 2 == 0), fSide);
      SStudyModel model = CertainModel(u64Seed);
      model.fInfectionRate = 30.0f;
      model.fDeathRate = 10.0f;
      CStudyEngine engine(model, SMeasureSettings(), &state, 2);
      for (uint64_t u64Tick = 1; u64Tick <= 4; ++u64Tick) {
        const std::vector<uint8_t> vWasHealthy = [&] {
          std::vector<uint8_t> v(state.Size());
          for (size_t h = 0; h < state.Size(); ++h) v[h] = engine.State().vStatus[h] == HEALTHY;
          return v;
        }();
        const std::vector<uint8_t> vExpected = InfectedByPlainScan(engine.State(), model, u64Tick);
        const uint64_t u64NewInfected = engine.Tick().u64NewInfected;
        size_t uInfected = 0;
        for (size_t h = 0; h < state.Size(); ++h) {
          ASSERT_EQ(vWasHealthy[h] && engine.State().vStatus[h] == INFECTED, vExpected[h] == 1)
              << "seed " << u64Seed << " tick " << u64Tick << " human " << h;
          uInfected += vExpected[h];
        }
        EXPECT_EQ(u64NewInfected, uInfected)
            << "only the healthy are infected; seed " << u64Seed << " tick " << u64Tick;
        if (u64Tick == 1) {
          EXPECT_GT(uInfected, 0u);
        }
      }
    }
  }
}

// Each human infected at tick u64Tick and its infector, the lowest number of the sick close by
// who survive the tick and whose draw hits (NO_INFECTOR for those not infected): every pair tested.
std::vector<uint32_t> InfectorsByPlainScan(const SStudyState& s, const SStudyModel& model, uint64_t u64Tick) {
  std::vector<uint32_t> vInfector(s.Size(), NO_INFECTOR);
  for (size_t i = 0; i < s.Size(); ++i) {
    if (s.vStatus[i] != SICK || StudyEventHappens(model.fDeathRate, model.u64Seed, u64Tick, i, 0, DRAW_DEATH)) continue;
    for (size_t h = 0; h < s.Size(); ++h) {
      if (s.vStatus[h] != HEALTHY || vInfector[h] != NO_INFECTOR) continue;
      const float fDX = s.vX[i] - s.vX[h], fDY = s.vY[i] - s.vY[h];
      if (fDX * fDX + fDY * fDY >= 9.0f) continue;
      if (StudyEventHappens(model.fInfectionRate, model.u64Seed, u64Tick, i, h, DRAW_INFECTION)) {
        vInfector[h] = static_cast<uint32_t>(i);
      }
    }
  }
  return vInfector;
}

// A crowd of thousands within a few units, where the healthy search cell by cell and stop early,
// and a tick changes the marks of hundreds in a cell: whom each infects is whom a plain scan finds,
// tick after tick, from few sick to most.
TEST(StudyNeighbours, InACrowdTheLowestSickWhoseDrawHitsIsTheInfector) {
  for (uint64_t u64Seed : {1, 2}) {
    std::mt19937 engine(static_cast<uint32_t>(u64Seed));
    std::uniform_real_distribution<float> position(0.0f, 6.0f);
    std::vector<SPlacedHuman> vCrowd;
    for (int i = 0; i < 2500; ++i) vCrowd.push_back({position(engine), position(engine), i % 50 == 7 ? SICK : HEALTHY});
    SStudyState state = MakeStudyState(vCrowd, 6.0f);
    SStudyModel model = CertainModel(u64Seed);
    model.fInfectionRate = 0.2f;
    model.fDeathRate = 10.0f;
    CStudyEngine study(model, SMeasureSettings(), &state, 2);
    study.SetKeepInfections(true);
    uint64_t u64Pulled = 0;
    for (uint64_t u64Tick = 1; u64Tick <= 8; ++u64Tick) {
      const std::vector<uint32_t> vExpected = InfectorsByPlainScan(study.State(), model, u64Tick);
      u64Pulled += study.Counts().u64Sick * 10 > study.Counts().u64Healthy ? 1 : 0;
      study.Tick();
      std::vector<uint32_t> vFound(state.Size(), NO_INFECTOR);
      for (const std::vector<SInfection>& vBlock : study.NewInfections()) {
        for (const SInfection& infection : vBlock) vFound[infection.uHuman] = infection.uInfector;
      }
      ASSERT_EQ(vFound, vExpected) << "seed " << u64Seed << " tick " << u64Tick;
    }
    EXPECT_GT(study.Counts().u64Sick, study.Counts().u64Healthy) << "the sick came to outnumber the healthy";
    EXPECT_GT(u64Pulled, 0u);
  }
}

// The thresholds decide exactly as the float comparison of the draw with the rate, also at the
// draws next to the threshold.
TEST(StudyNeighbours, DrawThresholdsDecideAsTheComparisonDoes) {
  for (float fRate : {0.0f, 0.1f, 1.0f, 5.0f, 33.3f, 50.0f, 99.9f, 100.0f, -1.0f}) {
    const int64_t iThreshold = PercentThreshold(fRate);
    for (int64_t d = -3; d <= 3; ++d) {
      const int64_t m = iThreshold + d;
      if (m < 0 || m >= (int64_t{1} << 53)) continue;
      const uint64_t u64Bits = static_cast<uint64_t>(m) << 11;
      EXPECT_EQ(HappensBelow(iThreshold, u64Bits), fRate >= DrawPercentOf(u64Bits)) << fRate << " " << d;
    }
    std::mt19937_64 engine(7);
    for (int i = 0; i < 20000; ++i) {
      const uint64_t u64Bits = engine();
      ASSERT_EQ(HappensBelow(iThreshold, u64Bits), fRate >= DrawPercentOf(u64Bits)) << fRate;
    }
  }
}

// The draws of one purpose hit at their rate, and draws of different purposes or humans do not
// move together.
TEST(StudyNeighbours, DrawsHitAtTheirRateAndIndependently) {
  const int iDraws = 200000;
  int iHits = 0, iBoth = 0;
  for (int i = 0; i < iDraws; ++i) {
    const bool bA = StudyEventHappens(10.0f, 5, 3, static_cast<uint64_t>(i), 1, DRAW_INFECTION);
    const bool bB = StudyEventHappens(10.0f, 5, 3, static_cast<uint64_t>(i), 2, DRAW_INFECTION);
    const bool bC = StudyEventHappens(10.0f, 5, 3, static_cast<uint64_t>(i), 0, DRAW_DEATH);
    iHits += bA;
    iBoth += bA && (bB || bC);
  }
  // 10 % of 200,000 with a spread of 134; both together 0.1 x 0.19 of them.
  EXPECT_NEAR(iHits, 20000, 900);
  EXPECT_NEAR(iBoth, 3800, 400);
}

}  // namespace
