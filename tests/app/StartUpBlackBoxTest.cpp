// Runs build/morvex in a temporary folder and checks exit status and the exact output.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::RunMorvex;

TEST(StartUpBlackBox, MissingPropertyFileEndsWithCode2AndOneLine) {
  CTempDir dir;
  const auto result = RunMorvex({"-cp=10"}, dir.Path(), 30);
  ASSERT_TRUE(result.bExited);
  EXPECT_EQ(2, result.iExitStatus);
  // The command line is not even echoed: the run ends before it is looked at.
  EXPECT_EQ("Error 2 detected: Error DIRLIST_FAIL, failed to obtain files with the chosen directory. \r\n",
            result.strStdout);
}

}  // namespace
