// The string helpers, the wildcard match and the directory listing of the include directive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "config/DirList.h"
#include "config/General.h"
#include "support/TestSupport.h"

namespace {

TEST(Trim, RemovesCLocaleWhiteSpaceOnly) {
  std::string s = " \t\n\v\f\r a b \xA0\r\n";
  trim(s);
  EXPECT_EQ("a b \xA0", s);
  std::string l = "  x  ";
  ltrim(l);
  EXPECT_EQ("x  ", l);
  std::string r = "  x  ";
  rtrim(r);
  EXPECT_EQ("  x", r);
  std::string blank = " \t ";
  trim(blank);
  EXPECT_EQ("", blank);
}

struct SMatchCase {
  const char* szPattern;
  const char* szText;
  bool bMatch;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SMatchCase& c, std::ostream* pOut) { *pOut << c.szPattern << " ~ " << c.szText; }

class PatiMatch : public ::testing::TestWithParam<SMatchCase> {};

TEST_P(PatiMatch, MatchesTheWholeName) {
  EXPECT_EQ(GetParam().bMatch, patiMatch(GetParam().szPattern, GetParam().szText))
      << GetParam().szPattern << " against " << GetParam().szText;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatiMatch,
    ::testing::Values(SMatchCase{"*.CONF", "Morvex.conf", true}, SMatchCase{"*", "", true}, SMatchCase{"", "", true},
                      SMatchCase{"a*b*c", "aXbYc", true}, SMatchCase{"**x", "x", true}, SMatchCase{"a?c", "ac", false},
                      SMatchCase{"?", "", false}, SMatchCase{"*.conf", "x.conf.bak", false}, SMatchCase{"", "a", false},
                      SMatchCase{"a", "", false}, SMatchCase{"abc", "ABC", true}, SMatchCase{"abc", "abcd", false},
                      SMatchCase{"abc*", "abc", true}, SMatchCase{"*a", "aaa", true}, SMatchCase{"*ab", "aab", true},
                      SMatchCase{"a*a*a", "aa", false}, SMatchCase{"*a*b", "abab", true},
                      SMatchCase{"*a*b", "abba", false}, SMatchCase{"?*?", "ab", true}, SMatchCase{"?*?", "a", false},
                      SMatchCase{"x*y*z", "xyz", true}, SMatchCase{"*.conf", ".conf", true},
                      SMatchCase{"[ab]", "a", false}, SMatchCase{"\\*", "\\x", true},
                      // Bytes outside ASCII compare exactly; '?' takes any one byte.
                      SMatchCase{"\xE4*", "\xE4x", true}, SMatchCase{"\xE4", "\xC4", false},
                      SMatchCase{"?", "\xE4", true}));

TEST(PatiMatchLong, ManyStarsTakeNoExponentialTime) {
  // A recursive try of every split would take forever here; the match must still be exact.
  std::string strPattern;
  for (int i = 0; i < 2000; ++i) strPattern += "*a";
  const std::string strText(3000, 'a');
  EXPECT_FALSE(patiMatch((strPattern + "b").c_str(), strText.c_str()));
  EXPECT_TRUE(patiMatch(strPattern.c_str(), strText.c_str()));
  EXPECT_FALSE(patiMatch(strPattern.c_str(), strText.substr(0, 1999).c_str()));
}

struct SSlashCase {
  const char* szDir;
  const char* szResult;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SSlashCase& c, std::ostream* pOut) { *pOut << "\"" << c.szDir << "\""; }

class AppendSlashCases : public ::testing::TestWithParam<SSlashCase> {};

TEST_P(AppendSlashCases, AppendsTheFittingSeparator) { EXPECT_EQ(GetParam().szResult, AppendSlash(GetParam().szDir)); }

INSTANTIATE_TEST_SUITE_P(Cases, AppendSlashCases,
                         ::testing::Values(SSlashCase{"conf", "conf/"}, SSlashCase{"a/b", "a/b/"},
                                           SSlashCase{"a/b/", "a/b/"}, SSlashCase{"/", "/"},
                                           SSlashCase{"a\\b", "a\\b\\"}, SSlashCase{"a\\b\\", "a\\b\\"},
                                           SSlashCase{"a\\b/", "a\\b/\\"}, SSlashCase{"a/b\\", "a/b\\/"},
                                           SSlashCase{"conf \t", "conf/"}, SSlashCase{"a/b ", "a/b/"}));

class DirList : public ::testing::Test {
 protected:
  void Write(const std::string& strName) { morvex_test::WriteFile(dir.File(strName), "x"); }
  morvex_test::CTempDir dir;
};

TEST_F(DirList, ListsMatchingRegularVisibleFilesAndAppends) {
  Write("a.conf");
  Write("B.CONF");
  Write(".hidden.conf");
  Write("c.txt");
  ASSERT_EQ(0, mkdir(dir.File("d.conf").c_str(), 0755));
  ASSERT_EQ(0, symlink("a.conf", dir.File("link.conf").c_str()));
  std::vector<std::string> vNames = {"kept"};
  GetFilteredDirList(dir.Path().c_str(), "*.conf", &vNames);
  std::sort(vNames.begin() + 1, vNames.end());
  EXPECT_EQ((std::vector<std::string>{"kept", "B.CONF", "a.conf"}), vNames);
}

TEST_F(DirList, DirectoryThatCannotBeOpenedAddsNothing) {
  Write("a.conf");
  std::vector<std::string> vNames = {"kept"};
  GetFilteredDirList(dir.File("missing").c_str(), "*", &vNames);
  GetFilteredDirList(dir.File("a.conf").c_str(), "*", &vNames);
  GetFilteredDirList("", "*", &vNames);
  EXPECT_EQ((std::vector<std::string>{"kept"}), vNames);
}

}  // namespace
