// The named accessors of the program's settings: keys, fallbacks and codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "config/BagDump.h"
#include "config/MorvexPropertyBag.h"

namespace {

using morvex_test::DumpBag;

struct SFallbackCase {
  const char* szName;
  const char* szSection;
  const char* szKey;
  long (CMorvexPropertyBag::*pGetter)();
  long lFallback;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SFallbackCase& c, std::ostream* pOut) { *pOut << c.szName; }

class MorvexFallback : public ::testing::TestWithParam<SFallbackCase> {
 protected:
  long Get() { return (bag.*GetParam().pGetter)(); }
  CMorvexPropertyBag bag;
};

TEST_P(MorvexFallback, UsesTheValueOnlyWhenPositive) {
  EXPECT_EQ(GetParam().lFallback, Get());
  for (const char* pUnusable : {"-3", "0", "abc"}) {
    bag.SetValueString(GetParam().szSection, GetParam().szKey, pUnusable);
    EXPECT_EQ(GetParam().lFallback, Get()) << pUnusable;
  }
  bag.SetValueString(GetParam().szSection, GetParam().szKey, "7");
  EXPECT_EQ(7, Get());
  // The key of another section does not count.
  bag.RemoveProperties(GetParam().szSection, nullptr);
  bag.SetValueString("Other", GetParam().szKey, "7");
  EXPECT_EQ(GetParam().lFallback, Get());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MorvexFallback,
    ::testing::Values(SFallbackCase{"CycleTime", "Country", "CycleDuration", &CMorvexPropertyBag::GetCycleTime, 2},
                      SFallbackCase{"SimulationDuration", "Parallel", "SimulationDuration",
                                    &CMorvexPropertyBag::GetSimulationDuration, 60},
                      SFallbackCase{"InfectionRate", "Human", "InfectionRate", &CMorvexPropertyBag::GetInfectionRate,
                                    5},
                      SFallbackCase{"DeathRate", "Human", "DeathRate", &CMorvexPropertyBag::GetDeathRate, 1},
                      SFallbackCase{"ThreadOverlapCheck", "Parallel", "ThreadOverlapCheck",
                                    &CMorvexPropertyBag::GetThreadOverlapCheck, 1}),
    [](const testing::TestParamInfo<SFallbackCase>& info) { return info.param.szName; });

// A required getter, reduced to: read into a number, give the code.
struct SRequiredCase {
  const char* szName;
  const char* szSection;
  const char* szKey;
  std::function<long(CMorvexPropertyBag&, double*)> read;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SRequiredCase& c, std::ostream* pOut) { *pOut << c.szName; }

template <typename T>
std::function<long(CMorvexPropertyBag&, double*)> Reader(long (CMorvexPropertyBag::*pGetter)(T*)) {
  return [pGetter](CMorvexPropertyBag& bag, double* pValue) {
    T value = 99;
    const long lResult = (bag.*pGetter)(&value);
    *pValue = static_cast<double>(value);
    return lResult;
  };
}

class MorvexRequired : public ::testing::TestWithParam<SRequiredCase> {
 protected:
  CMorvexPropertyBag bag;
  double dValue = -1;
};

TEST_P(MorvexRequired, ReadsItsKeyOrGivesTheDefaultAndCode) {
  EXPECT_EQ(PROP_ERR_SECTION_DEFAULT_USED, GetParam().read(bag, &dValue));
  EXPECT_EQ(0, dValue);
  bag.SetValueString(GetParam().szSection, "Unrelated", "1");
  EXPECT_EQ(PROP_ERR_KEY_DEFAULT_USED, GetParam().read(bag, &dValue));
  EXPECT_EQ(0, dValue);
  bag.SetValueString(GetParam().szSection, GetParam().szKey, "12");
  EXPECT_EQ(0, GetParam().read(bag, &dValue));
  EXPECT_EQ(12, dValue);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MorvexRequired,
    ::testing::Values(
        SRequiredCase{"CountrySize", "Country", "Size", Reader(&CMorvexPropertyBag::GetCountrySize)},
        SRequiredCase{"Population", "Country", "Population", Reader(&CMorvexPropertyBag::GetPopulationSize)},
        SRequiredCase{"StartSick", "Country", "StartSick", Reader(&CMorvexPropertyBag::GetStartSick)},
        SRequiredCase{"FamilyUnit", "Country", "FamilyUnit", Reader(&CMorvexPropertyBag::GetFamilyUnit)},
        SRequiredCase{"RateOtherCities", "Country", "RateOtherCities",
                      Reader(&CMorvexPropertyBag::GetRateOfDifferentWorkAddress)},
        SRequiredCase{"CitiesAmount", "City", "CitiesAmount", Reader(&CMorvexPropertyBag::GetCitiesAmount)},
        SRequiredCase{"ThreadBase", "Parallel", "ThreadBase", Reader(&CMorvexPropertyBag::GetThreadBase)}),
    [](const testing::TestParamInfo<SRequiredCase>& info) { return info.param.szName; });

TEST(MorvexSettings, CitiesNameLeavesTheStringWhenMissing) {
  CMorvexPropertyBag bag;
  std::string s = "old";
  EXPECT_EQ(PROP_ERR_SECTION_NOT_FOUND, bag.GetCitiesName(&s));
  bag.SetValueString("City", "CitiesAmount", "2");
  EXPECT_EQ(PROP_ERR_KEY_NOT_FOUND, bag.GetCitiesName(&s));
  EXPECT_EQ("old", s);
  bag.SetCitiesName(" North,South ");
  EXPECT_EQ(0, bag.GetCitiesName(&s));
  EXPECT_EQ("North,South", s);
  bag.SetCitiesName("   ");
  EXPECT_EQ(PROP_ERR_KEY_NOT_FOUND, bag.GetCitiesName(&s));
}

TEST(MorvexSettings, NegativeThreadBaseWrapsAround) {
  CMorvexPropertyBag bag;
  bag.SetTreadBase(-1);
  size_t z = 0;
  EXPECT_EQ(0, bag.GetThreadBase(&z));
  EXPECT_EQ(SIZE_MAX, z);
}

TEST(MorvexSettings, CountrySizeRoundTrip) {
  CMorvexPropertyBag bag;
  EXPECT_EQ(0, bag.SetCountrySize(250.5f));
  float f = 0;
  EXPECT_EQ(0, bag.GetCountrySize(&f));
  EXPECT_EQ(250.5f, f);
  EXPECT_EQ("[Country]Size=250.500000;", DumpBag(bag));
}

TEST(MorvexSettings, EverySetterStoresUnderItsOwnKey) {
  CMorvexPropertyBag bag;
  EXPECT_EQ(0, bag.SetCountrySize(1));
  EXPECT_EQ(0, bag.SetPopulationSize(2));
  EXPECT_EQ(0, bag.SetStartSick(3));
  EXPECT_EQ(0, bag.SetCycleTime(4));
  EXPECT_EQ(0, bag.SetFamilyUnit(5));
  EXPECT_EQ(0, bag.SetRateOfDifferentWorkAddress(6));
  EXPECT_EQ(0, bag.SetMovingSpeed(7.5f));
  EXPECT_EQ(0, bag.SetCitiesAmount(8));
  EXPECT_EQ(0, bag.SetCitiesName("A,B"));
  EXPECT_EQ(0, bag.SetCitiesSizes("10,20"));
  EXPECT_EQ(0, bag.SetInfectionRate(9));
  EXPECT_EQ(0, bag.SetDeathRate(10));
  EXPECT_EQ(0, bag.SetSickDuration(11));
  EXPECT_EQ(0, bag.SetTreadBase(12));
  EXPECT_EQ(0, bag.SetThreadOverlapCheck(13));
  EXPECT_EQ(0, bag.SetSimulationDuration(-14));
  EXPECT_EQ(
      "[City]CitiesAmount=8;Names=A,B;Sizes=10,20;"
      "[Country]CycleDuration=4;FamilyUnit=5;MovingSpeed=7.500000;Population=2;RateOtherCities=6;Size=1.000000;"
      "StartSick=3;"
      "[Human]DeathRate=10;InfectionRate=9;SickDurationTimesCycle=11;"
      "[Parallel]SimulationDuration=-14;ThreadBase=12;ThreadOverlapCheck=13;",
      DumpBag(bag));
}

// The shipped example must say what its comments promise.
TEST(MorvexSettings, ExampleFileReadsAsDocumented) {
  CMorvexPropertyBag bag;
  ASSERT_EQ(0, bag.ReadProperties(MORVEX_SOURCE_DIR "/examples/Morvex.conf"));
  float fSize = 0;
  size_t sizePopulation = 0, sizeThreads = 0;
  long lStartSick = 0, lFamily = 0, lRate = 0, lCities = 0;
  std::string strNames;
  EXPECT_EQ(0, bag.GetCountrySize(&fSize));
  EXPECT_EQ(0, bag.GetPopulationSize(&sizePopulation));
  EXPECT_EQ(0, bag.GetStartSick(&lStartSick));
  EXPECT_EQ(0, bag.GetFamilyUnit(&lFamily));
  EXPECT_EQ(0, bag.GetRateOfDifferentWorkAddress(&lRate));
  EXPECT_EQ(0, bag.GetCitiesAmount(&lCities));
  EXPECT_EQ(0, bag.GetCitiesName(&strNames));
  EXPECT_EQ(0, bag.GetThreadBase(&sizeThreads));
  EXPECT_EQ(800.0f, fSize);
  EXPECT_EQ(3000u, sizePopulation);
  EXPECT_EQ(120, lStartSick);
  EXPECT_EQ(4, lFamily);
  EXPECT_EQ(10, lRate);
  EXPECT_EQ(9, lCities);
  EXPECT_EQ(9, std::count(strNames.begin(), strNames.end(), ',') + 1);
  EXPECT_EQ(4u, sizeThreads);
  EXPECT_EQ(4, bag.GetCycleTime());
  EXPECT_EQ(60, bag.GetInfectionRate());
  EXPECT_EQ(50, bag.GetDeathRate());
  EXPECT_EQ(1, bag.GetThreadOverlapCheck());
  EXPECT_EQ(60, bag.GetSimulationDuration());
  // Nothing but the four sections: a comment typed wrongly would show up as a stray key.
  EXPECT_EQ(4u, bag.Sections().size());
  size_t sizeKeys = 0;
  for (const auto& section : bag.Sections()) sizeKeys += section.second.Properties().size();
  EXPECT_EQ(13u, sizeKeys);
}

}  // namespace
