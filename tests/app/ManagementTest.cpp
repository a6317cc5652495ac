#include "app/Management.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SCodeCase {
  long lCode;
  const char* szMessage;
};

const char* const kUnknown = "ERROR UNKOWN, no error number, unknown error.";

class ManagementDescription : public ::testing::TestWithParam<SCodeCase> {};

TEST_P(ManagementDescription, GivesTheMessageOfTheCode) {
  CManagement management;
  EXPECT_STREQ(GetParam().szMessage, management.GetErrorDescription(GetParam().lCode));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ManagementDescription,
    ::testing::Values(
        SCodeCase{0, "Error ERR_NOERROR, No Error Occured."},
        SCodeCase{2, "Error DIRLIST_FAIL, failed to obtain files with the chosen directory."},
        SCodeCase{4, "Presented the different options (flags) to run this program."},
        SCodeCase{211, "Error SET_CITY_POSITION, could not set the city position on the for on the playfield."},
        SCodeCase{215, "ERROR GET_START_SICK, could not get the amount of sick humans for starting the simulation."},
        SCodeCase{217, "Error CREATE_VISUAL_CONSTRUCT_FAIL, could not create the visual layer for the Morvex."},
        SCodeCase{1, kUnknown}, SCodeCase{7, kUnknown}, SCodeCase{103, kUnknown}, SCodeCase{218, kUnknown},
        SCodeCase{-5, kUnknown}, SCodeCase{13, kUnknown}, SCodeCase{20052, kUnknown}));

TEST(ManagementErrorChecker, PrintsNothingForSuccess) {
  CManagement management;
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, management.ErrorChecker(0));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(ManagementErrorChecker, PrintsOneReportLineAndReturnsTheCode) {
  CManagement management;
  testing::internal::CaptureStdout();
  EXPECT_EQ(217, management.ErrorChecker(217));
  EXPECT_EQ(
      "Error 217 detected: Error CREATE_VISUAL_CONSTRUCT_FAIL, could not create the visual layer for the Morvex. \r\n",
      testing::internal::GetCapturedStdout());
}

// A derived reporter supplies its own messages through the virtual lookup.
TEST(ManagementErrorChecker, UsesTheVirtualDescription) {
  struct CQuietManagement : CManagement {
    const char* GetErrorDescription(long) const override { return "custom"; }
  } management;
  testing::internal::CaptureStdout();
  management.ErrorChecker(20050);
  EXPECT_EQ("Error 20050 detected: custom \r\n", testing::internal::GetCapturedStdout());
}

}  // namespace
