// Runs build/morvex in a temporary folder and checks exit status and the exact output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/UsageText.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::RunMorvex;
using morvex_test::WriteFile;

const char* const kUnknown = "ERROR UNKOWN, no error number, unknown error.";

std::string Report(long lCode, const std::string& strMessage) {
  return "Error " + std::to_string(lCode) + " detected: " + strMessage + " \r\n";
}

TEST(StartUpBlackBox, MissingPropertyFileEndsWithCode2AndOneLine) {
  CTempDir dir;
  const auto result = RunMorvex({"-cp=10"}, dir.Path(), 30);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(2, result.iExitStatus);
  // The command line is not even echoed: the run ends before it is looked at.
  EXPECT_EQ("Error 2 detected: Error DIRLIST_FAIL, failed to obtain files with the chosen directory. \r\n",
            result.strStdout);
  // Standard error says what was looked for where.
  char* pReal = realpath(dir.Path().c_str(), nullptr);
  ASSERT_NE(pReal, nullptr);
  EXPECT_EQ("cannot read Morvex.conf in " + std::string(pReal) + ": No such file or directory\n", result.strStderr);
  free(pReal);
}

enum class EFILEKIND { TEXT, DIRECTORY, SOCKET, FIFO };

struct SRunCase {
  const char* szName;
  EFILEKIND eKind;
  std::string strConf;  // the text of Morvex.conf
  std::vector<std::string> vArgs;
  int iStatus;
  std::string strStdout;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SRunCase& c, std::ostream* pOut) { *pOut << c.szName; }

class StartUpRun : public ::testing::TestWithParam<SRunCase> {};

TEST_P(StartUpRun, EndsWithTheCodeAndPrintsExactly) {
  CTempDir dir;
  const std::string strConf = dir.File("Morvex.conf");
  switch (GetParam().eKind) {
    case EFILEKIND::TEXT:
      WriteFile(strConf, GetParam().strConf);
      break;
    case EFILEKIND::DIRECTORY:
      ASSERT_EQ(0, mkdir(strConf.c_str(), 0755));
      break;
    case EFILEKIND::SOCKET:
      ASSERT_TRUE(morvex_test::MakeSocketFile(strConf));
      break;
    case EFILEKIND::FIFO:
      ASSERT_EQ(0, mkfifo(strConf.c_str(), 0644));
      break;
  }
  ASSERT_EQ(0, mkdir(dir.File("conf").c_str(), 0755));
  WriteFile(dir.File("conf/bad.conf"), "[Broken\n");
  const auto result = RunMorvex(GetParam().vArgs, dir.Path(), 30);
  ASSERT_TRUE(result.bExited) << result.strStdout;
  // Nothing here waits for anything: a start that blocked (on a FIFO, say) would run into the limit.
  EXPECT_LT(result.dSeconds, 10.0);
  EXPECT_EQ(GetParam().iStatus, result.iExitStatus);
  EXPECT_EQ(GetParam().strStdout, result.strStdout);
}

// The exit status is the low 8 bits of the code: 20050 arrives as 82, 20055 as 87, 20056 as 88.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpRun,
    ::testing::Values(
        SRunCase{"Usage",
                 EFILEKIND::TEXT,
                 "",
                 {"?"},
                 4,
                 std::string("arg 1, ? \n") + morvex_test::UsageText() +
                     Report(4, "Presented the different options (flags) to run this program.")},
        SRunCase{"UnknownOption",
                 EFILEKIND::TEXT,
                 "",
                 {"-cp=5", "-x"},
                 3,
                 "arg 1, -cp=5 \narg 2, -x \nInvalid command line parameter no 2 detected: -x \n" +
                     Report(3, "Error PARSE_COMMAND_LINE, could not parse the command line.")},
        SRunCase{"OptionWithoutValue",
                 EFILEKIND::TEXT,
                 "",
                 {"-pd"},
                 3,
                 "arg 1, -pd \nInvalid command line parameter no 1 detected: -pd \n" +
                     Report(3, "Error PARSE_COMMAND_LINE, could not parse the command line.")},
        SRunCase{"SectionWithoutBracket",
                 EFILEKIND::TEXT,
                 "[Country]\nSize 800\n[City\n",
                 {"?"},
                 88,
                 Report(20056, kUnknown)},
        SRunCase{
            "FailingInclude", EFILEKIND::TEXT, "# settings\ninclude conf/*.conf\n", {}, 88, Report(20056, kUnknown)},
        SRunCase{"DirectoryAsPropertyFile", EFILEKIND::DIRECTORY, "", {}, 87, Report(20055, kUnknown)},
        // Opened without waiting for a writer, and refused: it is no regular file.
        SRunCase{"FifoAsPropertyFile", EFILEKIND::FIFO, "", {}, 87, Report(20055, kUnknown)},
        SRunCase{"UnopenablePropertyFile",
                 EFILEKIND::SOCKET,
                 "",
                 {},
                 82,
                 std::string("ERROR opening file Morvex.conf with error: ") + strerror(ENXIO) + "\n" +
                     Report(20050, kUnknown)}),
    [](const testing::TestParamInfo<SRunCase>& info) { return info.param.szName; });

// A complete set of settings but for the country size, which is so small that the start-up
// must refuse it before any window or thread: the run ends early whichever stage refuses it.
const char* const kSettingsWithoutSize =
    "[Country]\nPopulation 40\nStartSick 2\nCycleDuration 2\nFamilyUnit 2\nRateOtherCities 10\n"
    "[City]\nCitiesAmount 4\nNames A,B,C,D\n"
    "[Human]\nInfectionRate 30\nDeathRate 5\n"
    "[Parallel]\nThreadBase 1\nThreadOverlapCheck 1\nSimulationDuration 2\n";
const char* const kSize = "[Country]\nSize 0.2\n";

morvex_test::SRunResult RunWith(const std::string& strConf, const std::string& strIncluded) {
  CTempDir dir;
  WriteFile(dir.File("Morvex.conf"), strConf);
  if (!strIncluded.empty()) {
    EXPECT_EQ(0, mkdir(dir.File("extra").c_str(), 0755));
    WriteFile(dir.File("extra/size.conf"), strIncluded);
  }
  return RunMorvex({}, dir.Path(), 30);
}

TEST(StartUpBlackBox, IncludedFileSuppliesAMissingSetting) {
  const auto inMain = RunWith(std::string(kSettingsWithoutSize) + kSize, "");
  const auto included = RunWith(std::string(kSettingsWithoutSize) + "include extra/*.conf\n", kSize);
  const auto absent = RunWith(kSettingsWithoutSize, "");
  ASSERT_TRUE(inMain.bExited && included.bExited && absent.bExited);
  EXPECT_NE(0, included.iExitStatus);
  EXPECT_EQ(inMain.iExitStatus, included.iExitStatus);
  EXPECT_EQ(inMain.strStdout, included.strStdout);
  // Without the include the size is missing, which ends the run differently.
  EXPECT_NE(absent.iExitStatus, included.iExitStatus);
}

// A country far larger than any screen: the world fits it, but the view refuses it before any
// thread or window starts (a size beyond what an int holds must not be converted at all).
TEST(StartUpBlackBox, CountryBeyondAnyScreenIsRefusedBeforeTheRun) {
  for (const char* szSize : {"1e30", "3e9", "20000"}) {
    CTempDir dir;
    WriteFile(dir.File("Morvex.conf"), std::string(kSettingsWithoutSize) + "[Country]\nSize " + szSize + "\n" +
                                           "[Parallel]\nSimulationDuration 60\n");
    const auto result = RunMorvex({}, dir.Path(), 20);
    ASSERT_TRUE(result.bExited) << szSize;
    EXPECT_EQ(217, result.iExitStatus) << szSize;
    EXPECT_EQ(Report(217, "Error CREATE_VISUAL_CONSTRUCT_FAIL, could not create the visual layer for the Morvex."),
              result.strStdout)
        << szSize;
  }
}

// A chain of includes far deeper than the reader takes, read with a stack of only 1 MB (the limit
// needs less than half of it): the read stops at the depth limit with its report, never with a
// crash. AddressSanitizer's guard zones make every frame several times as large.
#if defined(__SANITIZE_ADDRESS__)
const char* const kSmallStack = "ulimit -s 8192 && exec \"$0\"";
#else
const char* const kSmallStack = "ulimit -s 1024 && exec \"$0\"";
#endif

TEST(StartUpBlackBox, AnyChainOfIncludesEndsWithAReportNeverASignal) {
  CTempDir dir;
  const int iLevels = 50000;
  WriteFile(dir.File("Morvex.conf"), "include c1/x.conf\n");
  for (int i = 1; i <= iLevels; ++i) {
    const std::string strFolder = dir.File("c" + std::to_string(i));
    ASSERT_EQ(0, mkdir(strFolder.c_str(), 0755));
    WriteFile(strFolder + "/x.conf", "include c" + std::to_string(i + 1) + "/x.conf\n");
  }
  const auto result = morvex_test::RunProgram({"/bin/sh", "-c", kSmallStack, MORVEX_BINARY}, dir.Path(), 60);
  ASSERT_TRUE(result.bExited) << "signal " << result.iSignal;
  EXPECT_EQ(87, result.iExitStatus);
  EXPECT_EQ(
      "ERROR reading file c1001/x.conf: includes are nested more than 1000 levels deep\n" + Report(20055, kUnknown),
      result.strStdout);
}

}  // namespace
