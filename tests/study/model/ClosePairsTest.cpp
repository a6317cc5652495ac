// The estimate of the pairs of humans standing close at home, from each city's density and
// families: the figure of the warning before a dense run.
#include <gtest/gtest.h>

#include <vector>

#include "study/StudyFixture.h"
#include "study/model/ClosePairs.h"

namespace {

// uHumans in one city of side fSide, in families of uFamily.
SStudyState OneCity(size_t uHumans, float fSide, uint32_t uFamily) {
  SStudyState state =
      morvex_test::MakeStudyState(std::vector<morvex_test::SPlacedHuman>(uHumans, {1.0f, 1.0f, HEALTHY}), fSide);
  state.vCities[0].uFamilyUnit = uFamily;
  return state;
}

TEST(ClosePairs, FromTheDensityTheFamiliesAndTheCitysSize) {
  struct SCase {
    size_t uHumans;
    float fSide;
    uint32_t uFamily;
    double dPairs;
  };
  const SCase aCases[] = {
      // 1,000 on 10 × 10: each has 1,000 × 28.27 / 100 others close by.
      {1000, 10.0f, 1, 1000 * (1000 * 28.2743338823 / 100.0) / 2},
      // Families of 4 add their 3 others.
      {1000, 10.0f, 4, 1000 * (3 + 1000 * 28.2743338823 / 100.0) / 2},
      // A city smaller than the reach, or one family of everyone: every pair.
      {1000, 2.0f, 1, 1000.0 * 999 / 2},
      {200000, 1000.0f, 200000, 200000.0 * 199999 / 2},
  };
  for (const SCase& c : aCases) {
    EXPECT_NEAR(ClosePairsAtHome(OneCity(c.uHumans, c.fSide, c.uFamily)), c.dPairs, c.dPairs * 1e-9)
        << c.uHumans << " on " << c.fSide << " in families of " << c.uFamily;
  }
  EXPECT_GT(ClosePairsAtHome(OneCity(200000, 1000.0f, 200000)), DENSE_CLOSE_PAIRS) << "warned";
  EXPECT_LT(ClosePairsAtHome(morvex_test::SmallCountry(1, "4")), 1.0e6) << "a usual world is far below";
}

}  // namespace
