// The manual page's generated settings: the blocks between the marker comments are made anew from
// the register, the rest of the page is kept byte for byte, and a page whose markers are wrong is
// refused rather than half rewritten.
#include <gtest/gtest.h>

#include <string>

#include "study/model/SettingDoc.h"

namespace {

const std::string kOptionsBegin = ".\\\" BEGIN settings-options (made from the register)\n";
const std::string kOptionsEnd = ".\\\" END settings-options\n";
const std::string kSettingsBegin = ".\\\" BEGIN settings-settings\n";
const std::string kSettingsEnd = ".\\\" END settings-settings\n";

TEST(SettingDoc, RenewsTheBlocksAndKeepsTheRestOfThePage) {
  const std::string strHead = ".TH MORVEX 1\n.SH OPTIONS\n", strMiddle = "", strTail = ".SH EXIT STATUS\nno newline";
  const std::string strPage = strHead + kOptionsBegin + "old options\n" + kOptionsEnd + strMiddle + kSettingsBegin +
                              "old settings\n" + kSettingsEnd + strTail;
  std::string strNew, strProblem;
  ASSERT_TRUE(RenewManualPage(strPage, &strNew, &strProblem)) << strProblem;
  EXPECT_EQ(strNew, strHead + kOptionsBegin + ManualBlock("options") + kOptionsEnd + strMiddle + kSettingsBegin +
                        ManualBlock("settings") + kSettingsEnd + strTail + "\n");
  // Made again from its own output, the page stays as it is.
  std::string strAgain;
  ASSERT_TRUE(RenewManualPage(strNew, &strAgain, &strProblem)) << strProblem;
  EXPECT_EQ(strAgain, strNew);
  EXPECT_NE(ManualBlock("options").find(".BI \\-yc \" cycles\"\nStudy/Cycles.\n"), std::string::npos);
  EXPECT_NE(ManualBlock("settings").find(".B TraceCapacity\n"), std::string::npos);
}

TEST(SettingDoc, RefusesAPageWhoseMarkersAreWrong) {
  for (const std::string& strPage :
       {std::string(".TH MORVEX 1\n"), kOptionsBegin + kOptionsEnd, kOptionsBegin + kSettingsBegin + kSettingsEnd,
        kOptionsBegin + kOptionsEnd + kSettingsBegin, kOptionsBegin + kOptionsEnd + kOptionsBegin + kOptionsEnd,
        kSettingsEnd + kSettingsBegin + kOptionsBegin + kOptionsEnd,
        kOptionsBegin + kOptionsEnd + ".\\\" BEGIN settings-colours\n.\\\" END settings-colours\n"}) {
    std::string strNew = "untouched", strProblem;
    EXPECT_FALSE(RenewManualPage(strPage, &strNew, &strProblem)) << strPage;
    EXPECT_EQ(strNew, "untouched");
    EXPECT_FALSE(strProblem.empty());
  }
}

}  // namespace
