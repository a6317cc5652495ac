// scripts/sweep refuses bad input before any run starts: a non-zero status, a message naming
// the problem, and no run folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "SweepFixture.h"

using namespace sweep_test;

namespace {

// One refused call of scripts/sweep: what it is given, and the words that must show it was refused
// for the right reason.
struct SBadCase {
  // Also the last part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* szName;
  // Written even where vArgs names another file, as in MissingSweepFile.
  std::string strSweep;            // the sweep file
  std::vector<std::string> vArgs;  // after the program name
  // Extra "NAME=value" entries, such as the MORVEX path that leads nowhere.
  std::vector<std::string> vEnv;
  // Searched for anywhere in the output, so a case can give just the telling piece, such as "; it
  // belongs in [Interventions]".
  const char* szMessage;  // part of standard error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SBadCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const SBadCase& badCase, std::ostream* pOut) { *pOut << badCase.szName; }

// The second name is the output folder whose absence the test checks; a case that renames it
// weakens that check.
const std::vector<std::string> kArgs = {"sweep.conf", "out"};

class SweepBadInputTest : public ::testing::TestWithParam<SBadCase> {};

TEST_P(SweepBadInputTest, IsRefusedBeforeAnyRun) {
  CTempDir dir;
  WriteSweep(dir, GetParam().strSweep);
  // Stands in the way of OutdirIsAFile, which names it as the output folder. The other cases leave
  // it unused.
  WriteFile(dir.File("a-file"), "not a folder\n");
  const SRunResult result = RunSweep(GetParam().vArgs, dir.Path(), GetParam().vEnv);
  // Checked apart from the status, which is -1 by default: a sweep ended by a signal or the time
  // limit would otherwise pass as a refusal.
  EXPECT_TRUE(result.bExited);
  EXPECT_NE(result.iExitStatus, 0);
  EXPECT_NE(result.strStderr.find(GetParam().szMessage), std::string::npos) << result.strStderr;
  // Shows that the refusal came before the output folder was made, not just before the first run.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
  // A refused output path must keep its content, not be emptied or replaced.
  EXPECT_EQ(ReadFile(dir.File("a-file")), "not a folder\n");
}

// The start of a sweep file with no [Sweep] section: cases append their faulty part to it, and
// NoSweepSection uses it as it is.
const std::string kWorldOnly = "include world.conf\n";

// The cases with kWorldOnly mostly put the mistake in the sweep file; the last ones use kSweep and
// put it in the arguments or environment. Where a list mixes good and bad values, as in 50, 150,
// the good one must not hide the bad. Ranges include both ends: 1..1000 with 1..101 makes 1000 x
// 101 = 101000 combinations, just over the limit of 100000. Values are compared as Morvex reads
// them, so 1 and 01 clash, and so do 0 and 2 for CycleDuration, where 0 falls back to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepBadInputTest,
    ::testing::Values(
        SBadCase{"UnknownKeyOfAKnownSection",
                 kWorldOnly + "[Sweep]\nHuman/InfectionRat = 1, 2\n",
                 kArgs,
                 {},
                 "Human/InfectionRat: Morvex has no such setting; the settings of [Human] are InfectionRate, "
                 "DeathRate, SickDurationTimesCycle; did you mean InfectionRate?"},
        SBadCase{"AKeyOfAnotherSection",
                 kWorldOnly + "[Sweep]\nHuman/IsolateSick = 1, 2\n",
                 kArgs,
                 {},
                 "; it belongs in [Interventions]"},
        SBadCase{"AKeyWithoutItsValues",
                 kWorldOnly + "[Sweep]\nHuman/InfectionRate\nStudy/Seed = 1..2\n",
                 kArgs,
                 {},
                 "[Sweep] Human/InfectionRate: a key needs its values on the same line (this one has none, so the "
                 "next line was read into its key)"},
        SBadCase{"UnknownSection", kWorldOnly + "[Sweep]\nWeather/Rain = 1, 2\n", kArgs, {}, "no section [Weather]"},
        SBadCase{"KeyWithoutSection", kWorldOnly + "[Sweep]\nInfectionRate = 1, 2\n", kArgs, {}, "Section/Key"},
        SBadCase{
            "KeySetByTheSweep", kWorldOnly + "[Sweep]\nStudy/Summary = a.csv, b.csv\n", kArgs, {}, "cannot be swept"},
        SBadCase{"EmptyList",
                 kWorldOnly + "[Sweep]\nHuman/InfectionRate = ,\nStudy/Seed = 1..2\n",
                 kArgs,
                 {},
                 "empty value"},
        SBadCase{"RangeEndingBelowItsStart",
                 kWorldOnly + "[Sweep]\nStudy/Seed = 20..1\n",
                 kArgs,
                 {},
                 "ends below its start"},
        SBadCase{"TooManyCombinations",
                 kWorldOnly + "[Sweep]\nStudy/Seed = 1..1000\nHuman/DeathRate = 1..101\n",
                 kArgs,
                 {},
                 "more than 100000"},
        SBadCase{"OneSeedWrittenThreeWays",
                 kWorldOnly + "[Sweep]\nStudy/Seed = 1, 01, 001\n",
                 kArgs,
                 {},
                 "1 and 01 are the same value to Morvex (both read as 1)"},
        SBadCase{"OneCycleLengthAndItsFallback",
                 kWorldOnly + "[Sweep]\nCountry/CycleDuration = 0, 2\n",
                 kArgs,
                 {},
                 "0 and 2 are the same value to Morvex (both read as 2)"},
        SBadCase{"SeedTheRunWouldRefuse",
                 kWorldOnly + "[Sweep]\nStudy/Seed = 1, +1\n",
                 kArgs,
                 {},
                 "Study/Seed +1: must be a whole number from 0 to 18446744073709551615 (run 0001: Study/Seed=+1)"},
        SBadCase{"InterventionOutOfRange",
                 kWorldOnly + "[Sweep]\nInterventions/IsolateSick = 50, 150\n",
                 kArgs,
                 {},
                 "Interventions/IsolateSick 150: must be a percentage from 0 to 100"},
        SBadCase{"HalfAPairOfInterventions",
                 kWorldOnly + "[Sweep]\nInterventions/CloseWorkAbove = 5, 10\n",
                 kArgs,
                 {},
                 "give both or neither"},
        SBadCase{"StudySettingOfTheFileItself",
                 kWorldOnly + "[Study]\nImmuneCycles -5\n[Sweep]\nStudy/Seed = 1..2\n",
                 kArgs,
                 {},
                 "Study/ImmuneCycles -5: must be"},
        SBadCase{"AMisspeltKeyOfTheFile",
                 kWorldOnly + "[Human]\nInfectonRate 1\n[Sweep]\nStudy/Seed = 1..2\n",
                 kArgs,
                 {},
                 "Human/InfectonRate 1: is not a setting of the Human section"},
        SBadCase{"AKeyOfTheFileInTheWrongSection",
                 kWorldOnly + "[Country]\nIsolateSick 50\n[Sweep]\nStudy/Seed = 1..2\n",
                 kArgs,
                 {},
                 "it belongs in [Interventions]"},
        SBadCase{"ASweptNumberWithAUnit",
                 kWorldOnly + "[Sweep]\nCountry/CycleDuration = 2, 4s\n",
                 kArgs,
                 {},
                 "Country/CycleDuration 4s: must be a whole number (run 0001: Country/CycleDuration=4s)"},
        SBadCase{"ANumberAndTheSameWithJunk",
                 kWorldOnly + "[Sweep]\nCountry/Population = 100, 100x\n",
                 kArgs,
                 {},
                 "Country/Population 100x: must be a whole number"},
        SBadCase{"SweptThreadsAWord",
                 kWorldOnly + "[Sweep]\nParallel/ThreadBase = 1, two\nStudy/Seed = 1..2\n",
                 kArgs,
                 {},
                 "Parallel/ThreadBase two: must be a whole number"},
        SBadCase{"NoSweepSection", kWorldOnly, kArgs, {}, "no [Sweep] section"},
        SBadCase{"MissingSweepFile", kWorldOnly, {"nothing.conf", "out"}, {}, "cannot read nothing.conf"},
        SBadCase{"MissingMorvex", kSweep, kArgs, {"MORVEX=/nonexistent/morvex"}, "cannot find morvex"},
        SBadCase{"OutdirIsAFile", kSweep, {"sweep.conf", "a-file"}, {}, "not a folder"},
        SBadCase{"JobsNotANumber", kSweep, {"sweep.conf", "out", "--jobs", "two"}, {}, "--jobs"},
        SBadCase{"HostsFileMissing", kSweep, {"sweep.conf", "out", "--hosts", "nohosts"}, {}, "login file"}),
    [](const ::testing::TestParamInfo<SBadCase>& info) { return info.param.szName; });

// Kept out of the table because the output folder exists beforehand here, so the check that "out"
// is absent cannot hold.
TEST(SweepBadInputTest, AFolderHoldingOtherFilesIsNotTakenOver) {
  CTempDir dir;
  WriteSweep(dir);
  std::filesystem::create_directory(dir.File("out"));
  // This file is what makes the folder someone else's; the message looked for below speaks of
  // other files, not of the folder existing.
  WriteFile(dir.File("out/notes.txt"), "mine\n");
  const SRunResult result = RunSweep(kArgs, dir.Path());
  EXPECT_NE(result.iExitStatus, 0);
  EXPECT_NE(result.strStderr.find("holds other files"), std::string::npos) << result.strStderr;
  // With "out" already there, the missing runs folder inside it is the sign that nothing was
  // started.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/runs")));
}

}  // namespace
