// The world built straight into the study's arrays is the world the normal run's generator builds
// with its objects: the same homes, work places, commuters, cities and first sick for the same
// seed and settings, and ticks over either give the same counts, every measure on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "study/model/StudyEngine.h"
#include "study/model/StudyState.h"
#include "study/model/StudyWorld.h"
#include "world/Country.h"

namespace {

struct SWorldCase {
  const char* szName;
  const char* szPopulation;
  const char* szCities;
  const char* szFamilyUnit;
  const char* szRate;
  const char* szStartSick;
  uint64_t u64Seed;
};

void PrintTo(const SWorldCase& c, std::ostream* pOut) { *pOut << c.szName; }

void Configure(const SWorldCase& c) {
  glb.PropertyBag.RemoveProperties(nullptr, nullptr);
  glb.PropertyBag.SetValueString("Country", "Size", "400");
  glb.PropertyBag.SetValueString("Country", "Population", c.szPopulation);
  glb.PropertyBag.SetValueString("Country", "FamilyUnit", c.szFamilyUnit);
  glb.PropertyBag.SetValueString("Country", "RateOtherCities", c.szRate);
  glb.PropertyBag.SetValueString("Country", "StartSick", c.szStartSick);
  glb.PropertyBag.SetValueString("City", "CitiesAmount", c.szCities);
}

SMeasureSettings EveryMeasure() {
  SMeasureSettings m;
  m.dIsolateSick = 40.0;
  m.bStopCommute = true;
  m.dStopCommuteAbove = 2.0;
  m.bCloseWork = true;
  m.dCloseWorkAbove = 3.0;
  m.dCloseWorkShare = 30.0;
  m.bVaccinate = true;
  m.u64VaccinateFromCycle = 1;
  m.u64VaccinatePerCycle = 50;
  return m;
}

SStudyModel Model(uint64_t u64Seed) {
  SStudyModel m;
  m.u64Seed = u64Seed;
  m.u64TicksPerCycle = 8;
  m.fTravelSeconds = 0.4f;
  m.fInfectionRate = 20.0f;
  m.fDeathRate = 2.0f;
  m.u64SickTicks = 16;
  m.u64IncubationTicks = 2;
  m.i64ImmuneTicks = 12;
  m.u64MaxTicks = 1000;
  return m;
}

class StudyWorld : public ::testing::TestWithParam<SWorldCase> {};

TEST_P(StudyWorld, IsTheWorldOfTheObjects) {
  const SWorldCase& c = GetParam();
  Configure(c);
  CCountry objects;
  ASSERT_EQ(objects.SetCities(), ERR_NOERROR);
  ASSERT_EQ(objects.SetPopulation(c.u64Seed), ERR_NOERROR);
  ASSERT_EQ(objects.SetLivingStatuses(), ERR_NOERROR);
  SStudyState expected;
  LoadStudyState(&objects, 400.0f, &expected);

  CCountry cities;
  ASSERT_EQ(cities.SetCities(), ERR_NOERROR);
  SStudyState built;
  std::string strProblem;
  ASSERT_EQ(BuildStudyWorld(&cities, &glb.PropertyBag, c.u64Seed, 400.0f, &built, &strProblem), ERR_NOERROR);

  ASSERT_EQ(built.Size(), expected.Size());
  ASSERT_EQ(built.vCities.size(), expected.vCities.size());
  for (size_t k = 0; k < built.vCities.size(); ++k) {
    EXPECT_EQ(built.vCities[k].strName, expected.vCities[k].strName);
    EXPECT_EQ(built.CityPopulation(k), expected.CityPopulation(k));
  }
  for (size_t i = 0; i < built.Size(); ++i) {
    const size_t uCity = built.CityOf(i);
    ASSERT_EQ(uCity, expected.CityOf(i)) << "human " << i;
    const size_t uHome = built.HomeOf(i, uCity), uExpectedHome = expected.HomeOf(i, uCity);
    ASSERT_EQ(built.vHomeX[uHome], expected.vHomeX[uExpectedHome]) << "human " << i;
    ASSERT_EQ(built.vHomeY[uHome], expected.vHomeY[uExpectedHome]) << "human " << i;
    ASSERT_EQ(built.vX[i], expected.vX[i]);
    ASSERT_EQ(built.vY[i], expected.vY[i]);
    ASSERT_EQ(built.vWorkX[i], expected.vWorkX[i]) << "human " << i;
    ASSERT_EQ(built.vWorkY[i], expected.vWorkY[i]) << "human " << i;
    ASSERT_EQ(built.vStatus[i], expected.vStatus[i]) << "human " << i;
    ASSERT_EQ(built.vFlags[i], expected.vFlags[i]) << "human " << i;
  }

  CStudyEngine engineBuilt(Model(c.u64Seed), EveryMeasure(), &built, 2);
  CStudyEngine engineExpected(Model(c.u64Seed), EveryMeasure(), &expected, 2);
  for (int t = 1; t <= 8 * 6; ++t) {
    const SStudyCounts a = engineBuilt.Tick(), b = engineExpected.Tick();
    ASSERT_EQ(a.u64Sick, b.u64Sick) << "tick " << t;
    ASSERT_EQ(a.u64Infected, b.u64Infected) << "tick " << t;
    ASSERT_EQ(a.u64Dead, b.u64Dead) << "tick " << t;
    ASSERT_EQ(a.u64Vaccinated, b.u64Vaccinated) << "tick " << t;
    ASSERT_EQ(engineBuilt.ActiveMeasures(), engineExpected.ActiveMeasures()) << "tick " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, StudyWorld,
                         ::testing::Values(SWorldCase{"FourCities", "6000", "4", "4", "10", "60", 1},
                                           SWorldCase{"UnevenFamiliesAndCities", "5003", "7", "3", "7", "25", 9},
                                           SWorldCase{"FamiliesOfOne", "2000", "2", "1", "3", "5", 4},
                                           SWorldCase{"FamilyUnitZeroMeansTwo", "3001", "3", "0", "9", "4", 77},
                                           SWorldCase{"NobodyCommutes", "3000", "5", "5", "0", "30", 5},
                                           SWorldCase{"OneCity", "2500", "1", "4", "10", "0", 6},
                                           SWorldCase{"MoreSickThanHumans", "900", "3", "6", "4", "5000", 8}),
                         [](const testing::TestParamInfo<SWorldCase>& info) { return info.param.szName; });

// What cannot be built is refused with the code a normal run gives, or the study's own limit.
TEST(StudyWorldRefusal, GivesTheNormalRunsCodesAndTheStudyLimit) {
  struct SCase {
    const char* szPopulation;
    const char* szCities;
    long lCode;
    std::string strProblem;
  };
  const SCase cases[] = {
      {"-5", "4", GET_POPULATION_SIZE, ""},
      {"3", "4", GET_HUMAN_VECTOR_SIZE, ""},
      {"100000001", "4", STUDY_BAD_SETTING, "Country/Population 100000001: must be at most 100000000 in study mode"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.szPopulation);
    Configure({"", c.szPopulation, c.szCities, "4", "10", "1", 1});
    CCountry cities;
    ASSERT_EQ(cities.SetCities(), ERR_NOERROR);
    SStudyState state;
    std::string strProblem;
    EXPECT_EQ(BuildStudyWorld(&cities, &glb.PropertyBag, 1, 400.0f, &state, &strProblem), c.lCode);
    EXPECT_EQ(strProblem, c.strProblem);
  }
}

}  // namespace
