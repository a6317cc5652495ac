// The user guide's commands, page by page (scripts/run-guide), and the README's first study, so
// neither can drift from the program. A page whose blocks need a display, an ssh host or a Slurm
// cluster gets the test's own: a private Xvfb, the loopback sshd as its hosts file's stand-in, the
// single-node Slurm. Where one cannot be started here, the runner skips those blocks and the test
// says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SweepServices.h"
#include "support/TestSupport.h"

using morvex_test::CTempDir;
using morvex_test::CXvfb;
using morvex_test::ReadFile;
using morvex_test::SRunResult;
using morvex_test::WriteFile;
using sweep_test::CSlurmCluster;
using sweep_test::CSshServer;

namespace {

const std::string kGuide = std::string(MORVEX_SOURCE_DIR) + "/docs/guide";

// The pages in name order, without the folder's index.
std::vector<std::string> GuidePages() {
  std::vector<std::string> vPages;
  for (const auto& entry : std::filesystem::directory_iterator(kGuide)) {
    const std::string strName = entry.path().filename().string();
    if (entry.path().extension() == ".md" && strName != "README.md") vPages.push_back(entry.path().stem().string());
  }
  std::sort(vPages.begin(), vPages.end());
  return vPages;
}

// scripts/run-guide over one Markdown file, in strCwd, with the build's programs.
SRunResult RunGuide(const std::string& strMarkdown, const std::string& strCwd, const std::vector<std::string>& vEnv) {
  const std::string strBuild = std::filesystem::path(MORVEX_BINARY).parent_path().string();
  return morvex_test::RunProgram(
      {"/bin/bash", std::string(MORVEX_SOURCE_DIR) + "/scripts/run-guide", strBuild, strMarkdown}, strCwd, 240.0, vEnv);
}

bool Needs(const std::string& strPage, const std::string& strFeature) {
  return ReadFile(kGuide + "/" + strPage + ".md").find("needs=" + strFeature) != std::string::npos;
}

class GuideTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GuideTest, EveryCommandOfThePageRuns) {
  const std::string strPage = GetParam();
  std::vector<std::string> vEnv;
  std::string strMissing;

  std::unique_ptr<CXvfb> pXvfb;
  if (Needs(strPage, "display")) {
    pXvfb = std::make_unique<CXvfb>();
    // Without one, the page is skipped rather than shown on the display the tests run beside.
    vEnv.push_back("DISPLAY=" + (pXvfb->Ok() ? pXvfb->Display() : std::string()));
    if (!pXvfb->Ok()) strMissing += " no Xvfb could be started;";
  }
  // The page's hosts file names machines of its own: the test's sshd stands in for them.
  CTempDir standins;
  CSshServer server;
  if (Needs(strPage, "ssh")) {
    std::string strWhy = CSshServer::WhyNot();
    if (strWhy.empty() && server.Start(&strWhy)) {
      WriteFile(standins.File("hosts"), server.LoginLine(2) + "\n");
      vEnv.push_back("MORVEX_GUIDE_STANDINS=" + standins.Path());
    } else {
      strMissing += " no sshd: " + strWhy + ";";
    }
  }
  CSlurmCluster cluster;
  if (Needs(strPage, "slurm")) {
    std::string strWhy = CSlurmCluster::WhyNot();
    if (strWhy.empty() && cluster.Start(1001, &strWhy)) {
      for (const std::string& strVar : cluster.Env()) vEnv.push_back(strVar);
    } else {
      strMissing += " no Slurm cluster: " + strWhy + ";";
    }
  }
  if (!Needs(strPage, "display")) vEnv.push_back("DISPLAY=");

  const SRunResult result = RunGuide(kGuide + "/" + strPage + ".md", standins.Path(), vEnv);
  if (result.bExited && result.iExitStatus == 77) GTEST_SKIP() << strMissing << "\n" << result.strStdout;
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr
                                   << (Needs(strPage, "slurm") ? cluster.Logs() : "");
}

// The README's first study, the one block of it that is run.
TEST(ReadmeTest, TheFirstStudyRuns) {
  CTempDir dir;
  const SRunResult result = RunGuide(std::string(MORVEX_SOURCE_DIR) + "/README.md", dir.Path(), {"DISPLAY="});
  EXPECT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  EXPECT_NE(result.strStdout.find("peak of sick"), std::string::npos) << result.strStdout;
}

INSTANTIATE_TEST_SUITE_P(Pages, GuideTest, ::testing::ValuesIn(GuidePages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string strName = info.param;
                           std::replace(strName.begin(), strName.end(), '-', '_');
                           return strName;
                         });

}  // namespace
