// The pyramid of ages from the bundled table (compiled in) and from a user's CSV file, and the
// countries' household sizes: the table's figures, the split of the 80+, and clear refusals.
#include <gtest/gtest.h>

#include <string>

#include "study/model/AgeTable.h"

namespace {

TEST(AgeTable, GivesACountrysBandsWithTheEightyPlusSplit) {
  SAgePyramid japan;
  std::string strProblem;
  ASSERT_TRUE(FindCountryAges("Japan", &japan, &strProblem)) << strProblem;
  // Japan's row: 0-9 10,179,968 ... 80+ 11,351,377 (the table as shipped).
  EXPECT_NEAR(japan.Between(0, 9), 10179968.0, 0.5);
  EXPECT_NEAR(japan.Between(80, AGE_MAX), 11351377.0, 0.5);
  EXPECT_NEAR(japan.Between(90, AGE_MAX) / japan.Between(80, AGE_MAX), AGE_NINETY_SHARE, 1e-9);
  EXPECT_DOUBLE_EQ(japan.aYears[3], japan.aYears[7]);  // uniform within a band
  EXPECT_EQ(japan.aYears[AGE_MAX], 0.0);
  // Names with a comma in quotes, and in UTF-8.
  SAgePyramid other;
  EXPECT_TRUE(FindCountryAges("China, Hong Kong Special Administrative Region", &other, &strProblem));
  EXPECT_TRUE(
      FindCountryAges("Cura\xC3\xA7"
                      "ao",
                      &other, &strProblem));
}

TEST(AgeTable, RefusesAnUnknownCountryNamingTheCloseOnes) {
  const struct {
    const char* szAsked;
    const char* szSuggested;
  } aCases[] = {{"Japn", "\"Japan\""},
                {"japan", "\"Japan\""},
                {"United Kingdom", "\"United Kingdom of Great Britain and Northern Ireland\""},
                {"Atlantis", ""}};
  for (const auto& c : aCases) {
    SAgePyramid pyramid;
    std::string strProblem;
    EXPECT_FALSE(FindCountryAges(c.szAsked, &pyramid, &strProblem)) << c.szAsked;
    EXPECT_NE(strProblem.find(std::string("no country \"") + c.szAsked + "\""), std::string::npos) << strProblem;
    if (*c.szSuggested)
      EXPECT_NE(strProblem.find(std::string("did you mean ") + c.szSuggested), std::string::npos) << strProblem;
    else
      EXPECT_EQ(strProblem.find("did you mean"), std::string::npos) << strProblem;
  }
}

TEST(AgeTable, GivesHouseholdSizesUnderTheAgeTablesNames) {
  double dMean = 0.0;
  ASSERT_TRUE(FindHouseholdSize("Japan", &dMean));
  EXPECT_DOUBLE_EQ(dMean, 2.33);
  ASSERT_TRUE(FindHouseholdSize("United Kingdom of Great Britain and Northern Ireland", &dMean));
  EXPECT_DOUBLE_EQ(dMean, 2.265);
  EXPECT_FALSE(FindHouseholdSize("Denmark", &dMean));  // in the age table, not the household table
}

TEST(AgesCsv, ReadsBandsAndSplitsAnOpenEightyPlus) {
  SAgePyramid pyramid;
  std::string strProblem;
  ASSERT_TRUE(ParseAgesCsv("age,count\r\n0-17,18\r\n18-79,620\r\n80+,100\r\n\r\n", "mine.csv", &pyramid, &strProblem))
      << strProblem;
  EXPECT_DOUBLE_EQ(pyramid.aYears[0], 1.0);
  EXPECT_DOUBLE_EQ(pyramid.aYears[79], 10.0);
  EXPECT_NEAR(pyramid.Between(90, AGE_MAX), 100.0 * AGE_NINETY_SHARE, 1e-9);
  ASSERT_TRUE(ParseAgesCsv("age,count\n0-99,1\n100-100,1\n", "mine.csv", &pyramid, &strProblem)) << strProblem;
  EXPECT_DOUBLE_EQ(pyramid.aYears[AGE_MAX], 1.0);
}

TEST(AgesCsv, RefusesAFaultNamingItsLineAndColumn) {
  const struct {
    const char* szText;
    const char* szProblem;
  } aCases[] = {
      {"", "mine.csv:0: empty"},
      {"band,humans\n0-9,1\n", "mine.csv:1: the header must be \"age,count\""},
      {"age,count\n0-9,1,2\n", "mine.csv:2: a row is a band and a count, found 3 fields"},
      {"age,count\n0-9,1\nten,2\n", "mine.csv:3, column 1: \"ten\" is not a band"},
      {"age,count\n0-9,1\n20-29,2\n", "mine.csv:3, column 1: band \"20-29\" must begin at 10"},
      {"age,count\n5-9,1\n", "mine.csv:2, column 1: band \"5-9\" must begin at 0"},
      {"age,count\n0-9,1\n10-101,2\n", "mine.csv:3, column 1: \"10-101\" is not a band"},
      {"age,count\n0-9,1\n10-19,-2\n", "mine.csv:3, column 2: \"-2\" is not a count"},
      {"age,count\n0-9,many\n", "mine.csv:2, column 2: \"many\" is not a count"},
      {"age,count\n0-9,nan\n", "mine.csv:2, column 2: \"nan\" is not a count"},
      {"age,count\n0-79,1\n80+,1\n90-99,1\n", "mine.csv:4, column 1: no band can follow an open band"},
      {"age,count\n0-69,1\n70+,1\n", "mine.csv:3, column 1: \"70+\" is not a band"},
      {"age,count\n0-9,0\n10-19,0\n", "mine.csv:3: every count is 0"},
      {"age,count\n", "mine.csv:1: no bands"},
  };
  for (const auto& c : aCases) {
    SAgePyramid pyramid;
    std::string strProblem;
    EXPECT_FALSE(ParseAgesCsv(c.szText, "mine.csv", &pyramid, &strProblem)) << c.szText;
    EXPECT_EQ(strProblem.rfind(c.szProblem, 0), 0u) << strProblem;
  }
  SAgePyramid pyramid;
  std::string strProblem;
  EXPECT_FALSE(ReadAgesCsv("/nonexistent/ages.csv", &pyramid, &strProblem));
  EXPECT_EQ(strProblem, "/nonexistent/ages.csv: cannot be read");
}

}  // namespace
