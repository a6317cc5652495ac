// The households drawn from a country's pyramid: at 1,000,000 humans of an old country (Japan) and
// a young one (Niger) every ten-year band within 1 % of the pyramid, every child with an adult 18
// to 55 years older, the mean size near the country's, the older mostly alone or in twos; the same
// seed and city give the same households.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "study/model/AgeTable.h"
#include "study/model/Households.h"

namespace {

constexpr uint64_t HUMANS = 1000000;

struct SCountryDraw {
  SAgePyramid pyramid;
  double dMean = 0.0;
  SHouseholds households;
};

// Drawn once per country for the tests that read it.
const SCountryDraw& Drawn(const std::string& strCountry) {
  static std::map<std::string, SCountryDraw> mDrawn;
  auto it = mDrawn.find(strCountry);
  if (it != mDrawn.end()) return it->second;
  SCountryDraw& draw = mDrawn[strCountry];
  std::string strProblem;
  EXPECT_TRUE(FindCountryAges(strCountry, &draw.pyramid, &strProblem)) << strProblem;
  EXPECT_TRUE(FindHouseholdSize(strCountry, &draw.dMean));
  EXPECT_TRUE(DrawHouseholds(draw.pyramid, draw.dMean, HUMANS, 1, 0, &draw.households, &strProblem)) << strProblem;
  return draw;
}

class CHouseholdsOf : public testing::TestWithParam<const char*> {};

TEST_P(CHouseholdsOf, MatchTheCountrysPyramidBandByBand) {
  const SCountryDraw& draw = Drawn(GetParam());
  ASSERT_EQ(draw.households.vAge.size(), HUMANS);
  ASSERT_EQ(draw.households.vFirst.back(), HUMANS);
  for (int iBand = 0; iBand <= 90; iBand += 10) {
    const int iTo = iBand == 90 ? AGE_MAX : iBand + 9;
    const double dExpected = draw.pyramid.Between(iBand, iTo) / draw.pyramid.Total() * HUMANS;
    const auto lGot = std::count_if(draw.households.vAge.begin(), draw.households.vAge.end(),
                                    [&](uint8_t a) { return a >= iBand && a <= iTo; });
    EXPECT_NEAR(static_cast<double>(lGot), dExpected, 0.01 * dExpected) << "band " << iBand;
  }
  EXPECT_LE(*std::max_element(draw.households.vAge.begin(), draw.households.vAge.end()), AGE_MAX);
}

TEST_P(CHouseholdsOf, HouseEveryChildWithAnAdultOfParentsAge) {
  const SHouseholds& h = Drawn(GetParam()).households;
  size_t uWithChildren = 0;
  for (size_t f = 0; f < h.Count(); ++f) {
    int iYoungestChild = AGE_ADULT, iOldestChild = -1;
    for (uint32_t i = h.vFirst[f]; i < h.vFirst[f + 1]; ++i) {
      if (h.vAge[i] >= AGE_ADULT) continue;
      iYoungestChild = std::min<int>(iYoungestChild, h.vAge[i]);
      iOldestChild = std::max<int>(iOldestChild, h.vAge[i]);
    }
    if (iOldestChild < 0) continue;
    ++uWithChildren;
    bool bParent = false;
    for (uint32_t i = h.vFirst[f]; i < h.vFirst[f + 1]; ++i)
      bParent |= h.vAge[i] >= iOldestChild + 18 && h.vAge[i] <= iYoungestChild + 55;
    ASSERT_TRUE(bParent) << "household " << f << " of " << h.SizeOf(f) << ", children " << iYoungestChild << " to "
                         << iOldestChild;
  }
  EXPECT_GT(uWithChildren, h.Count() / 10);
}

TEST_P(CHouseholdsOf, HaveTheCountrysMeanSizeAndTheOlderMostlyAloneOrInTwos) {
  const SCountryDraw& draw = Drawn(GetParam());
  const SHouseholds& h = draw.households;
  EXPECT_NEAR(static_cast<double>(HUMANS) / h.Count(), draw.dMean, 0.05 * draw.dMean);
  size_t uOld = 0, uOldInTwos = 0;
  for (size_t f = 0; f < h.Count(); ++f) {
    for (uint32_t i = h.vFirst[f]; i < h.vFirst[f + 1]; ++i) {
      if (h.vAge[i] < HOUSEHOLD_OLD) continue;
      ++uOld;
      uOldInTwos += h.SizeOf(f) <= 2;
    }
  }
  EXPECT_GT(static_cast<double>(uOldInTwos), 0.5 * static_cast<double>(uOld));
}

INSTANTIATE_TEST_SUITE_P(OldAndYoung, CHouseholdsOf, testing::Values("Japan", "Niger"));

TEST(Households, AreTheSameForTheSameSeedAndCityAndOthersForAnother) {
  const SCountryDraw& japan = Drawn("Japan");
  std::string strProblem;
  SHouseholds same, otherSeed, otherCity;
  ASSERT_TRUE(DrawHouseholds(japan.pyramid, japan.dMean, HUMANS, 1, 0, &same, &strProblem));
  ASSERT_TRUE(DrawHouseholds(japan.pyramid, japan.dMean, HUMANS, 2, 0, &otherSeed, &strProblem));
  ASSERT_TRUE(DrawHouseholds(japan.pyramid, japan.dMean, HUMANS, 1, 1, &otherCity, &strProblem));
  EXPECT_EQ(same.vAge, japan.households.vAge);
  EXPECT_EQ(same.vFirst, japan.households.vFirst);
  EXPECT_NE(otherSeed.vAge, same.vAge);
  EXPECT_NE(otherCity.vAge, same.vAge);
}

TEST(Households, RefuseWhatCannotBeHoused) {
  SAgePyramid empty, children, farApart;
  for (int a = 0; a < AGE_ADULT; ++a) children.aYears[a] = 1.0;
  farApart.aYears[0] = farApart.aYears[80] = 1.0;
  const struct {
    const SAgePyramid* pPyramid;
    double dMean;
    const char* szProblem;
  } aCases[] = {{&empty, 2.0, "the ages give no humans"},
                {&children, 2.0, "the ages hold children but no adult to live with"},
                {&farApart, 2.0, "the ages hold children with no adult 18 to 55 years older to live with"},
                {&children, 0.5, "a mean household size must be at least 1"}};
  for (const auto& c : aCases) {
    SHouseholds households;
    std::string strProblem;
    EXPECT_FALSE(DrawHouseholds(*c.pPyramid, c.dMean, 1000, 1, 0, &households, &strProblem));
    EXPECT_EQ(strProblem, c.szProblem);
  }
  // No humans: no households.
  SHouseholds none;
  std::string strProblem;
  ASSERT_TRUE(DrawHouseholds(Drawn("Japan").pyramid, 2.0, 0, 1, 0, &none, &strProblem)) << strProblem;
  EXPECT_EQ(none.Count(), 0u);
  EXPECT_TRUE(none.vAge.empty());
}

}  // namespace
