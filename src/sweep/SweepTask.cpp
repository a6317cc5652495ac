#include "sweep/SweepTask.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "study/model/SettingText.h"
#include "sweep/SweepRun.h"

namespace {

int Refuse(const std::string& strProblem) {
  fprintf(stderr, "morvex-sweep task: %s\n", strProblem.c_str());
  return 1;
}

std::string ReadStandardInput() {
  std::string strText;
  char szBuffer[65536];
  ssize_t iRead = 0;
  while ((iRead = read(STDIN_FILENO, szBuffer, sizeof(szBuffer))) != 0) {
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead < 0) break;
    strText.append(szBuffer, static_cast<size_t>(iRead));
  }
  return strText;
}

bool ParseRange(const std::string& strRange, std::vector<size_t>* pRuns) {
  const size_t uDash = strRange.find('-');
  uint64_t u64First = 0, u64Last = 0;
  if (!ParseUnsigned(strRange.substr(0, uDash), &u64First)) return false;
  u64Last = u64First;
  if (uDash != std::string::npos && !ParseUnsigned(strRange.substr(uDash + 1), &u64Last)) return false;
  if (u64Last < u64First || u64Last - u64First > 10000000) return false;
  for (uint64_t u = u64First; u <= u64Last; ++u) pRuns->push_back(static_cast<size_t>(u));
  return true;
}

}  // namespace

std::string FormatRunNumbers(const std::vector<size_t>& vRuns) {
  std::string strText, strLine;
  for (size_t i = 0; i < vRuns.size();) {
    size_t j = i;
    while (j + 1 < vRuns.size() && vRuns[j + 1] == vRuns[j] + 1) ++j;
    const std::string strRange = std::to_string(vRuns[i]) + (j > i ? "-" + std::to_string(vRuns[j]) : "");
    if (strLine.size() + strRange.size() > 70) {
      strText += strLine + "\n";
      strLine.clear();
    }
    strLine += (strLine.empty() ? "" : ",") + strRange;
    i = j + 1;
  }
  return strLine.empty() ? strText : strText + strLine + "\n";
}

bool ParseRunNumbers(const std::string& strText, std::vector<size_t>* pRuns, std::string* pProblem) {
  pRuns->clear();
  std::string strRange;
  for (size_t i = 0; i <= strText.size(); ++i) {
    const char c = i < strText.size() ? strText[i] : '\n';
    if (c != ',' && c != '\n' && c != '\r' && c != ' ') {
      strRange += c;
      continue;
    }
    if (strRange.empty()) continue;
    if (!ParseRange(strRange, pRuns)) {
      *pProblem = "\"" + strRange + "\" in the list of runs is no run number or range of them";
      return false;
    }
    strRange.clear();
  }
  return true;
}

int RunArrayTask(const std::string& strOutdir, const std::string& strTask, const std::string& strTasks) {
  uint64_t u64Task = 0, u64Tasks = 0;
  if (!ParseUnsigned(strTask, &u64Task) || !ParseUnsigned(strTasks, &u64Tasks) || u64Task >= u64Tasks) {
    return Refuse("task " + strTask + " of " + strTasks + ": the task must be a number from 0 to one below the tasks");
  }
  std::vector<size_t> vRuns;
  std::string strProblem;
  if (!ParseRunNumbers(ReadStandardInput(), &vRuns, &strProblem)) return Refuse(strProblem);
  CSweepRunner runner;
  if (!runner.Open(strOutdir, &strProblem)) return Refuse(strProblem);
  for (size_t uRun : vRuns) {
    if (uRun >= runner.RunCount()) {
      return Refuse("no run " + std::to_string(uRun) + " in " + strOutdir + ": its plan numbers the runs from 0 to " +
                    std::to_string(runner.RunCount() - 1));
    }
  }
  int iFirstFailure = 0;
  for (size_t i = static_cast<size_t>(u64Task); i < vRuns.size(); i += static_cast<size_t>(u64Tasks)) {
    if (runner.StopSignal() != 0) return 128 + runner.StopSignal();
    const int iStatus = runner.Run(vRuns[i]);
    if (iFirstFailure == 0) iFirstFailure = iStatus;
  }
  return runner.StopSignal() != 0 ? 128 + runner.StopSignal() : iFirstFailure;
}
