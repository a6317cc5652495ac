// A file written under a hidden name: whatever holds that name is never followed, and the line
// that refuses it names the hidden file that is in the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "study/output/AtomicFile.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::ReadFile;
using morvex_test::WriteFile;

// The hidden name the next CanCreate of strTarget takes: the one after the name given now.
std::string NextHiddenName(const std::string& strTarget) {
  const std::string strNow = CAtomicFile::HiddenName(strTarget);
  const size_t uEnd = strNow.rfind(".tmp"), uDot = strNow.rfind('.', uEnd - 1);
  return strNow.substr(0, uDot + 1) + std::to_string(std::stoul(strNow.substr(uDot + 1, uEnd - uDot - 1)) + 1) + ".tmp";
}

TEST(AtomicFile, AHiddenNameInTheWayIsNamedAndNotFollowed) {
  const std::pair<const char*, std::function<void(const std::string&, const std::string&)>> aPlanted[] = {
      {"a link", [](const std::string& strName,
                    const std::string& strVictim) { ASSERT_EQ(symlink(strVictim.c_str(), strName.c_str()), 0); }},
      {"a pipe", [](const std::string& strName, const std::string&) { ASSERT_EQ(mkfifo(strName.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& strName, const std::string&) { ASSERT_EQ(mkdir(strName.c_str(), 0700), 0); }},
      {"a file", [](const std::string& strName, const std::string&) { WriteFile(strName, "someone's\n"); }},
  };
  for (const auto& planted : aPlanted) {
    SCOPED_TRACE(planted.first);
    CTempDir dir;
    const std::string strTarget = dir.File("run.state"), strVictim = dir.File("victim");
    WriteFile(strVictim, "kept\n");
    const std::string strHidden = NextHiddenName(strTarget);
    planted.second(strHidden, strVictim);
    std::string strWhy;
    EXPECT_FALSE(CAtomicFile::CanCreate(strTarget, &strWhy));
    EXPECT_EQ(strWhy, "its hidden file " + strHidden + " is in the way (File exists)");
    EXPECT_EQ(ReadFile(strVictim), "kept\n");
    struct stat info;
    EXPECT_NE(lstat(strTarget.c_str(), &info), 0) << "the target was made";
  }
}

}  // namespace
