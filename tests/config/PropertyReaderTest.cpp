// The property file reader: line rules, includes, failures and hostile content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "config/BagDump.h"
#include "config/PropertyBag.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::DumpBag;
using morvex_test::WriteFile;

// Every test works inside its own temporary folder, so includes are relative to it as they are
// in a real run.
class PropertyReader : public ::testing::Test {
 protected:
  void SetUp() override {
    char szCwd[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(szCwd, sizeof(szCwd)));
    strOldCwd = szCwd;
    ASSERT_EQ(0, chdir(dir.Path().c_str()));
  }
  void TearDown() override { ASSERT_EQ(0, chdir(strOldCwd.c_str())); }

  void Write(const std::string& strName, const std::string& strContent) { WriteFile(dir.File(strName), strContent); }
  void MakeDir(const std::string& strName) { ASSERT_EQ(0, mkdir(dir.File(strName).c_str(), 0755)); }

  // Reads Morvex.conf by its bare name, as the program does.
  long Read(const std::string& strContent) {
    Write("Morvex.conf", strContent);
    return bag.ReadProperties("Morvex.conf");
  }

  // Morvex.conf holds strTop and then includes c1/x.conf, which includes c2/x.conf ... down to
  // level iLevels, whose file holds strLast.
  void WriteChain(const std::string& strTop, int iLevels, const std::string& strLast) {
    Write("Morvex.conf", strTop + "include c1/x.conf\n");
    for (int i = 1; i <= iLevels; ++i) {
      const std::string strFolder = "c" + std::to_string(i);
      MakeDir(strFolder);
      Write(strFolder + "/x.conf", i < iLevels ? "include c" + std::to_string(i + 1) + "/x.conf\n" : strLast);
    }
  }

  CTempDir dir;
  std::string strOldCwd;
  CPropertyBag bag;
};

struct SLineCase {
  const char* szName;
  std::string strContent;
  long lResult;
  const char* szBag;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SLineCase& c, std::ostream* pOut) { *pOut << c.szName; }

class PropertyReaderLines : public PropertyReader, public ::testing::WithParamInterface<SLineCase> {};

TEST_P(PropertyReaderLines, StoresWhatTheLinesSay) {
  EXPECT_EQ(GetParam().lResult, Read(GetParam().strContent));
  EXPECT_EQ(GetParam().lResult, bag.GetLastError());
  EXPECT_EQ(GetParam().szBag, DumpBag(bag));
}

const SLineCase kLineCases[] = {
    {"Empty", "", 0, ""},
    {"CommentsAndEmptyLines", "# one\n\n\r\n# two [x]\n#\n", 0, ""},
    {"KeyBeforeHeader", "Size = 10\n", 0, "[Empty Section]Size=10;"},
    {"KeyAfterEmptyHeader", "[A]\n[]\nSize 10\n", 0, "[Empty Section]Size=10;"},
    {"HeaderTrimmed", "[ Country ]\nSize = 10\n", 0, "[Country]Size=10;"},
    {"BlankHeaderIsTheEmptyName", "[  ]\nK 1\n", 0, "[]K=1;"},
    {"RestAfterBracketIgnored", "[C] ignored = 5\nK 1\n", 0, "[C]K=1;"},
    {"SeparatorForms", "[C]\nA = 1\nB=2\nC 3\nD == 4\nE = x = y\n", 0, "[C]A=1;B=2;C=3;D=4;E=x = y;"},
    {"TrailingComment", "[City]\nNames = A,B # the cities\n", 0, "[City]Names=A,B;"},
    {"EmptyValueRemoves", "[C]\nSize 5\nOther 1\nSize=\n", 0, "[C]Other=1;"},
    {"ValueOnlyCommentRemoves", "[C]\nSize 5\nSize # gone\n", 0, "[C]"},
    {"LastWordWithoutSeparatorRemoves", "[C]\nSize 5\nSize", 0, "[C]"},
    {"LineWithoutSeparatorJoinsNext", "Key\nOther = 5\n", 0, "[Empty Section]Key\nOther=5;"},
    {"LaterLineWins", "[C]\nA 1\nA 2\n", 0, "[C]A=2;"},
    {"TabBeforeKeyTrimmed", "[C]\n\tSize 7\n", 0, "[C]Size=7;"},
    {"BlankStartGivesEmptyKey", "[C]\n x 1\n", 0, "[C]=x 1;"},
    {"HighBytesEndKey", "[C]\nK1\x80v1\nK2\xA0 v2\n", 0, "[C]K1=v1;K2=v2;"},
    {"ZeroByteEndsText", std::string("[C]\nA 1\n\0B 2\n", 12), 0, "[C]A=1;"},
    {"ZeroByteInsideKey", std::string("[C]\nAB\0C 2\n", 11), 0, "[C]"},
    {"Crlf", "[C]\r\nA = 1\r\n\r\nB=2\r\n", 0, "[C]A=1;B=2;"},
    {"CrOnly", "[C]\rA 1\rB 2", 0, "[C]A=1;B=2;"},
    {"LeadingEmptyLinesVanish", "\r\n\n[C]\nA 1\n", 0, "[C]A=1;"},
    {"DirectiveWordsAreCaseSensitive", "[C]\nInclude x\nRESET properties\n", 0, "[C]Include=x;RESET=properties;"},
    {"EmptyIncludeIgnored", "[C]\ninclude    \nA 1\n", 0, "[C]A=1;"},
    {"ResetSection", "[Country]\nSize 10\n[City]\nN 3\n[Country]\nreset properties now\nX 1\n", 0,
     "[City]N=3;[Country]X=1;"},
    {"ResetTrimsSectionName", "[Country]\nSize 10\n[ Country ]\nreset properties\n", 0, ""},
    {"ResetUnknownSectionIgnored", "[A]\nX 1\n[B]\nreset properties\n", 0, "[A]X=1;"},
    {"ResetBeforeHeaderEmptiesAll", "A 1\n[C]\nB 2\n[]\nreset properties\n[D]\nE 5", 0, "[D]E=5;"},
    {"HeaderWithoutBracket", "[A]\nX 1\n[Country\nSize 1\n", PROP_ERR_SECTION_NO_CLOSE_BRACKED, "[A]X=1;"},
    {"HeaderWithoutBracketCrlf", "[Country\r\n", PROP_ERR_SECTION_NO_CLOSE_BRACKED, ""},
    {"HeaderAtEndOfText", "[A]\nX 1\n[Country", 0, "[A]X=1;"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PropertyReaderLines, ::testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<SLineCase>& info) { return info.param.szName; });

// --- includes ---

TEST_F(PropertyReader, IncludeTakesMatchingRegularVisibleFilesOnly) {
  MakeDir("conf");
  Write("conf/x.conf", "X 1\n");
  Write("conf/y.CONF", "[D]\nY 2\n");
  Write("conf/.hidden.conf", "H 1\n");
  Write("conf/z.txt", "Z 1\n");
  MakeDir("conf/sub.conf");
  ASSERT_EQ(0, symlink("x.conf", dir.File("conf/link.conf").c_str()));
  // The including file's section goes on after the include, whatever the included files set.
  EXPECT_EQ(0, Read("[C]\nA 1\ninclude conf/*.conf\nB 2\n"));
  EXPECT_EQ("[C]A=1;B=2;[D]Y=2;[Empty Section]X=1;", DumpBag(bag));
}

TEST_F(PropertyReader, IncludeWithBackslashSeparator) {
  MakeDir("conf");
  Write("conf/x.conf", "[X]\nK 1\n");
  EXPECT_EQ(0, Read("include conf\\*.conf\n"));
  EXPECT_EQ("[X]K=1;", DumpBag(bag));
}

TEST_F(PropertyReader, BarePatternIsLookedForBesideTheIncludingFile) {
  MakeDir("conf");
  Write("conf/main.conf", "include *.part\n");
  Write("conf/a.part", "[P]\nA 1\n");
  Write("b.part", "[P]\nB 1\n");  // in the working directory: not beside conf/main.conf
  EXPECT_EQ(0, Read("include conf/main.conf\n"));
  EXPECT_EQ("[P]A=1;", DumpBag(bag));
}

// A study of another folder's Morvex.conf reads it as the program would in that folder, without
// going there: its includes that name a folder start from the include folder, at every depth; an
// absolute one and a bare pattern (beside its including file) are as always.
TEST_F(PropertyReader, IncludesNamingAFolderStartFromTheIncludeFolder) {
  MakeDir("study");
  MakeDir("study/parts");
  MakeDir("parts");
  Write("study/Morvex.conf", "include parts/world.conf\ninclude " + dir.Path() + "/abs.conf\n");
  Write("study/parts/world.conf", "[W]\nIn 1\ninclude ../more.conf\ninclude near.conf\n");
  Write("study/parts/near.conf", "[W]\nNear 1\n");
  Write("more.conf", "[W]\nMore 1\n");          // ../ from the study folder
  Write("parts/world.conf", "[W]\nWrong 1\n");  // where the working folder would have led
  Write("abs.conf", "[W]\nAbsolute 1\n");
  bag.SetIncludeFolder(dir.File("study"));
  EXPECT_EQ(0, bag.ReadProperties(dir.File("study/Morvex.conf").c_str()));
  EXPECT_EQ("[W]Absolute=1;In=1;More=1;Near=1;", DumpBag(bag));
}

TEST_F(PropertyReader, BarePatternInBareNamedFileUsesTheWorkingDirectory) {
  Write("other.conf", "[O]\nK 1\n");
  Write("notes.txt", "[N]\nK 1\n");
  EXPECT_EQ(0, Read("[M]\nX 1\ninclude *.conf\n"));
  EXPECT_EQ("[M]X=1;[O]K=1;", DumpBag(bag));
}

TEST_F(PropertyReader, EveryFileIsReadOnceSoCyclesEnd) {
  Write("a.conf", "[A]\nN 1\ninclude b.conf\n");
  Write("b.conf", "[B]\nN 1\ninclude a.conf\ninclude Morvex.conf\n");
  // Were Morvex.conf read again, X would be back at 1.
  EXPECT_EQ(0, Read("[M]\nX 1\ninclude Morvex.conf\ninclude a.conf\nX 2\n"));
  EXPECT_EQ("[A]N=1;[B]N=1;[M]X=2;", DumpBag(bag));
}

TEST_F(PropertyReader, ReadingTheSameFileAgainChangesNothing) {
  EXPECT_EQ(0, Read("[M]\nX 1\n"));
  bag.SetValueString("M", "X", "9");
  EXPECT_EQ(0, bag.ReadProperties("Morvex.conf"));
  // Blanks around the name and '\' for '/' name the same file.
  EXPECT_EQ(0, bag.ReadProperties(" Morvex.conf\t"));
  EXPECT_EQ("[M]X=9;", DumpBag(bag));
}

TEST_F(PropertyReader, FailingIncludeEndsTheWholeRead) {
  MakeDir("bad");
  Write("bad/x.conf", "[X]\nQ 1\n[Y\nR 1\n");
  EXPECT_EQ(PROP_ERR_SECTION_NO_CLOSE_BRACKED, Read("[M]\nA 1\ninclude bad/*.conf\nB 2\n"));
  EXPECT_EQ(PROP_ERR_SECTION_NO_CLOSE_BRACKED, bag.GetLastError());
  EXPECT_EQ("[M]A=1;[X]Q=1;", DumpBag(bag));
}

struct SIgnoredInclude {
  const char* szName;
  const char* szLine;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SIgnoredInclude& c, std::ostream* pOut) { *pOut << c.szName; }

class PropertyReaderIgnoredInclude : public PropertyReader, public ::testing::WithParamInterface<SIgnoredInclude> {};

TEST_P(PropertyReaderIgnoredInclude, LineHasNoEffect) {
  MakeDir("conf");
  Write("conf/x.conf", "[X]\nK 1\n");
  Write("x.conf", "[W]\nK 1\n");
  EXPECT_EQ(0, Read(std::string("[C]\n") + GetParam().szLine + "\nA 1\n"));
  EXPECT_EQ("[C]A=1;", DumpBag(bag));
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyReaderIgnoredInclude,
                         ::testing::Values(SIgnoredInclude{"MissingDirectory", "include nodir/*.conf"},
                                           SIgnoredInclude{"NoMatch", "include conf/*.ini"},
                                           SIgnoredInclude{"BlankBeforeCommentBelongsToPattern",
                                                           "include conf/*.conf # more settings"},
                                           SIgnoredInclude{"TrailingBlank", "include conf/*.conf "},
                                           SIgnoredInclude{"LeadingSeparatorOnly", "include /x.conf"},
                                           SIgnoredInclude{"EmptyPattern", "include conf/"},
                                           SIgnoredInclude{"TabIsNotSkipped", "include \tconf/x.conf"}),
                         [](const testing::TestParamInfo<SIgnoredInclude>& info) { return info.param.szName; });

TEST_F(PropertyReader, ResetInIncludedFileEmptiesWhatEarlierFilesStored) {
  Write("r.conf", "reset properties\n[B]\nY 2\n");
  EXPECT_EQ(0, Read("[A]\nX 1\ninclude r.conf\nZ 3\n"));
  EXPECT_EQ("[A]Z=3;[B]Y=2;", DumpBag(bag));
}

TEST_F(PropertyReader, IncludedFilesGoThroughTheOverride) {
  struct CRecordingBag : CPropertyBag {
    long ReadProperties(const char* pName) override {
      vNames.push_back(pName != nullptr ? pName : "(null)");
      return CPropertyBag::ReadProperties(pName);
    }
    std::vector<std::string> vNames;
  } recorder;
  MakeDir("conf");
  Write("conf/a.conf", "include *.part\n");
  Write("conf/b.part", "K 1\n");
  Write("Morvex.conf", "include conf/a.conf\n");
  EXPECT_EQ(0, recorder.ReadProperties("Morvex.conf"));
  EXPECT_EQ((std::vector<std::string>{"Morvex.conf", "conf/a.conf", "conf/b.part"}), recorder.vNames);
}

TEST_F(PropertyReader, NullNameReadsTheConfiguredFile) {
  Write("my.conf", "[S]\nK 1\n");
  bag.SetConfFileName(dir.File("my.conf").c_str());
  EXPECT_EQ(0, bag.ReadProperties(nullptr));
  EXPECT_EQ("[S]K=1;", DumpBag(bag));
}

// --- failures ---

// Captures what a read prints.
long ReadCapturing(CPropertyBag* pBag, const std::string& strName, std::string* pPrinted) {
  testing::internal::CaptureStdout();
  const long lResult = pBag->ReadProperties(strName.c_str());
  *pPrinted = testing::internal::GetCapturedStdout();
  return lResult;
}

class PropertyReaderChain : public PropertyReader, public ::testing::WithParamInterface<int> {};

TEST_P(PropertyReaderChain, ChainsUpToTheDepthLimitAreReadWhole) {
  WriteChain("", GetParam(), "[Deep]\nLevel " + std::to_string(GetParam()) + "\n");
  EXPECT_EQ(0, bag.ReadProperties("Morvex.conf"));
  EXPECT_EQ("[Deep]Level=" + std::to_string(GetParam()) + ";", DumpBag(bag));
}

INSTANTIATE_TEST_SUITE_P(Levels, PropertyReaderChain, ::testing::Values(1, 500, CPropertyBag::MAX_INCLUDE_DEPTH));

TEST_F(PropertyReader, OneLevelBeyondTheDepthLimitFailsTheWholeReadWithItsReason) {
  WriteChain("", CPropertyBag::MAX_INCLUDE_DEPTH + 1, "[Deep]\nLevel 1001\n");
  Write("Morvex.conf", "[Top]\nA 1\ninclude c1/x.conf\nB 2\n");
  std::string strPrinted;
  EXPECT_EQ(PROP_ERR_READ_FILE, ReadCapturing(&bag, "Morvex.conf", &strPrinted));
  EXPECT_EQ("ERROR reading file c1001/x.conf: includes are nested more than 1000 levels deep\n", strPrinted);
  // As with any failing include: what came before it stays, nothing after it is read.
  EXPECT_EQ("[Top]A=1;", DumpBag(bag));
  // The depth count is back at 0: the bag reads further files.
  Write("more.conf", "[More]\nC 3\n");
  EXPECT_EQ(0, bag.ReadProperties("more.conf"));
}

TEST_F(PropertyReader, MissingFileGivesTheSystemErrorAndPrintsNothing) {
  std::string strPrinted;
  EXPECT_EQ(ENOENT, ReadCapturing(&bag, "Morvex.conf", &strPrinted));
  EXPECT_EQ(ENOENT, bag.GetLastError());
  EXPECT_EQ("", strPrinted);
  // It counts as read all the same: a second try does not look again.
  Write("Morvex.conf", "K 1\n");
  EXPECT_EQ(0, bag.ReadProperties("Morvex.conf"));
  EXPECT_EQ("", DumpBag(bag));
}

TEST_F(PropertyReader, DirectoryGivesReadErrorAndPrintsNothing) {
  MakeDir("Morvex.conf");
  std::string strPrinted;
  EXPECT_EQ(PROP_ERR_READ_FILE, ReadCapturing(&bag, "Morvex.conf", &strPrinted));
  EXPECT_EQ("", strPrinted);
}

TEST_F(PropertyReader, FileThatCannotBeOpenedPrintsTheReason) {
  ASSERT_TRUE(morvex_test::MakeSocketFile(dir.File("Morvex.conf")));
  std::string strPrinted;
  EXPECT_EQ(PROP_ERR_OPEN_FILE, ReadCapturing(&bag, "Morvex.conf", &strPrinted));
  EXPECT_EQ(std::string("ERROR opening file Morvex.conf with error: ") + strerror(ENXIO) + "\n", strPrinted);
}

TEST_F(PropertyReader, UnreadableModeGivesOpenErrorWhenNotRoot) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens files whatever their mode";
  Write("Morvex.conf", "K 1\n");
  ASSERT_EQ(0, chmod(dir.File("Morvex.conf").c_str(), 0));
  std::string strPrinted;
  EXPECT_EQ(PROP_ERR_OPEN_FILE, ReadCapturing(&bag, "Morvex.conf", &strPrinted));
  EXPECT_EQ(std::string("ERROR opening file Morvex.conf with error: ") + strerror(EACCES) + "\n", strPrinted);
}

// --- hostile content ---

TEST_F(PropertyReader, HugeLinesAreReadWhole) {
  const std::string strLong(10 * 1024 * 1024, 'v');
  EXPECT_EQ(0, Read("[C]\nK = " + strLong + "\n" + strLong));  // the last line: a key without value
  std::string strValue;
  EXPECT_EQ(0, bag.GetValueString("C", "K", &strValue, nullptr));
  EXPECT_EQ(strLong, strValue);
  EXPECT_EQ(1u, bag.Sections().at("C").Properties().size());
}

TEST_F(PropertyReader, BinaryContentNeverBreaksTheRead) {
  // Every byte value many times over, in a scrambled order, with and without zero bytes.
  for (int iRound = 0; iRound < 8; ++iRound) {
    std::string strContent;
    unsigned uState = 12345u + static_cast<unsigned>(iRound);
    for (int i = 0; i < 200000; ++i) {
      uState = uState * 1103515245u + 12345u;
      char c = static_cast<char>(uState >> 16);
      if (iRound % 2 == 0 && c == '\0') c = '[';
      strContent += c;
    }
    CPropertyBag freshBag;
    WriteFile(dir.File("bin.conf"), strContent);
    const long lResult = freshBag.ReadProperties(dir.File("bin.conf").c_str());
    EXPECT_TRUE(lResult == 0 || lResult == PROP_ERR_SECTION_NO_CLOSE_BRACKED) << lResult;
  }
}

TEST_F(PropertyReader, LongIncludeArgumentsAndNames) {
  // A long folder, a long pattern full of stars, and a long including-file name: no fixed buffer.
  Write("Morvex.conf", "include " + std::string(100000, 'd') + "/x.conf\ninclude " + std::string(50000, '*') + "a*b*c" +
                           std::string(50000, '*') + "\nK 1\n");
  EXPECT_EQ(0, bag.ReadProperties("Morvex.conf"));
  EXPECT_EQ("[Empty Section]K=1;", DumpBag(bag));
  const std::string strLongName(10000, 'n');
  EXPECT_NE(0, bag.ReadProperties((strLongName + "/" + strLongName).c_str()));
}

// --- FindStartOfLine ---

TEST(FindStartOfLine, SkipsToTheNextNonEmptyLine) {
  char szText[] = "ab#c\r\n\n\rnext";
  EXPECT_EQ(szText + 8, FindStartOfLine(szText, false));
  EXPECT_EQ(std::string("ab#c\r\n\n\rnext"), std::string(szText, 12));
}

TEST(FindStartOfLine, TerminatingCutsAtCommentsAndLineEnds) {
  char szText[] = "ab#c#d\r\nnext";
  EXPECT_EQ(szText + 8, FindStartOfLine(szText, true));
  EXPECT_EQ(std::string("ab\0c\0d\0\0next", 12), std::string(szText, 12));
}

TEST(FindStartOfLine, StopsAtTheEndOfTheText) {
  char szText[] = "abc";
  EXPECT_EQ(szText + 3, FindStartOfLine(szText, true));
  EXPECT_EQ(szText + 3, FindStartOfLine(szText + 3, false));
}

}  // namespace
