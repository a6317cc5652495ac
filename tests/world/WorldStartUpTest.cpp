// Runs build/morvex with settings the world cannot use: the run ends at once with the code of
// the reader and its one report line, without a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::RunMorvex;
using morvex_test::WriteFile;

struct SBadWorld {
  const char* szName;
  const char* szSize;
  const char* szCities;
  const char* szPopulation;
  const char* szStartSick;
  int iCode;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SBadWorld& c, std::ostream* pOut) { *pOut << c.szName; }

std::string ConfFor(const SBadWorld& c) {
  return std::string("[Country]\nSize = ") + c.szSize + "\nPopulation = " + c.szPopulation +
         "\nStartSick = " + c.szStartSick +
         "\nFamilyUnit = 4\nRateOtherCities = 10\nCycleDuration = 5\n"
         "[City]\nCitiesAmount = " +
         c.szCities + "\n[Parallel]\nThreadBase = 2\nSimulationDuration = 3\n";
}

class BadWorldSettings : public ::testing::TestWithParam<SBadWorld> {};

TEST_P(BadWorldSettings, EndTheRunWithTheReadersCode) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"), ConfFor(GetParam()));
  // No display: should the world ever be built, the run ends at the window instead of showing it.
  const auto result = RunMorvex({}, dir.Path(), 60, {"DISPLAY="});
  ASSERT_FALSE(result.bTimedOut);
  ASSERT_TRUE(result.bExited) << "signal " << result.iSignal;
  EXPECT_EQ(GetParam().iCode, result.iExitStatus);
  EXPECT_EQ(0u, result.strStdout.rfind("Error " + std::to_string(GetParam().iCode) + " detected: ", 0))
      << result.strStdout;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadWorldSettings,
    ::testing::Values(SBadWorld{"NegativeCities", "600", "-1", "100", "1", 213},
                      SBadWorld{"BillionsOfCitiesInASmallCountry", "600", "9000000000000000000", "100", "1", 211},
                      SBadWorld{"TooManyCitiesToBuild", "1e30", "5000000", "100", "1", 213},
                      SBadWorld{"CountrySizeNan", "nan", "4", "100", "1", 211},
                      SBadWorld{"CountrySizeInf", "inf", "4", "100", "1", 211},
                      SBadWorld{"CountryTooSmall", "100", "100", "1000", "1", 211},
                      SBadWorld{"NegativePopulation", "600", "4", "-5", "1", 102},
                      SBadWorld{"HugePopulation", "600", "4", "99999999999999", "1", 102},
                      SBadWorld{"FewerHumansThanCities", "600", "4", "3", "1", 216},
                      SBadWorld{"NoCities", "600", "0", "100", "1", 212},
                      SBadWorld{"NegativeStartSick", "600", "4", "100", "-2", 215}),
    [](const ::testing::TestParamInfo<SBadWorld>& info) { return std::string(info.param.szName); });

}  // namespace
