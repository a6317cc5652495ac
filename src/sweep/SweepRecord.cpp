#include "sweep/SweepRecord.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

#include "study/model/SettingText.h"
#include "sweep/SweepDir.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepPlan.h"

const char* const RUN_STATUS = "status";

namespace {

struct SFileMark {
  uint64_t u64Size = 0;
  std::string strHash;
};

// Every run leaves these; the chart, the infections and a video only when its settings ask for them.
std::vector<std::string> RequiredFiles() {
  std::vector<std::string> vFiles = {RUN_SETTINGS};
  vFiles.insert(vFiles.end(), RunRequiredFiles().begin(), RunRequiredFiles().end());
  return vFiles;
}

std::vector<std::string> RecordedFiles() {
  std::vector<std::string> vFiles = {RUN_SETTINGS};
  vFiles.insert(vFiles.end(), RunOutputFiles().begin(), RunOutputFiles().end());
  return vFiles;
}

bool ReadStatusText(const CSweepDir& run, std::string* pText, int* pStatus) {
  std::string strProblem;
  if (!run.ReadFile(RUN_STATUS, pText, &strProblem)) return false;
  std::string strFirst = pText->substr(0, pText->find('\n'));
  while (!strFirst.empty() && (strFirst.back() == ' ' || strFirst.back() == '\r')) strFirst.pop_back();
  int64_t i64Status = 0;
  if (!ParseSigned(strFirst, &i64Status) || i64Status < 0 || i64Status > 100000) return false;
  *pStatus = static_cast<int>(i64Status);
  return true;
}

// The file lines after the status line: name -> size and hash. False when one is damaged or names
// a file that is none of the run's (a path, say).
bool ParseMarks(const std::string& strText, std::map<std::string, SFileMark>* pMarks) {
  std::istringstream in(strText);
  std::string strLine;
  std::getline(in, strLine);
  while (std::getline(in, strLine)) {
    std::istringstream fields(strLine);
    std::string strName;
    SFileMark mark;
    if (!(fields >> strName >> mark.u64Size >> mark.strHash)) return false;
    const std::vector<std::string> vKnown = RecordedFiles();
    if (std::find(vKnown.begin(), vKnown.end(), strName) == vKnown.end()) return false;
    (*pMarks)[strName] = mark;
  }
  return true;
}

// Why the file differs from its mark, or "" when it is as recorded.
std::string Difference(const CSweepDir& run, const std::string& strName, const SFileMark& mark) {
  uint64_t u64Size = 0, u64Hash = 0;
  std::string strProblem;
  if (!run.HashFile(strName, &u64Size, &u64Hash, &strProblem)) return strProblem;
  if (u64Size == mark.u64Size && HashText(u64Hash) == mark.strHash) return "";
  return run.PathOf(strName) + " has changed since the run (" + std::to_string(u64Size) + " bytes, " +
         std::to_string(mark.u64Size) + " when it ended)";
}

}  // namespace

bool ReadRunStatus(const CSweepDir& run, int* pStatus) {
  std::string strText;
  return ReadStatusText(run, &strText, pStatus);
}

bool WriteRunRecord(const CSweepDir& run, int iStatus, std::string* pProblem) {
  std::string strText = std::to_string(iStatus) + "\n";
  for (const std::string& strName : RecordedFiles()) {
    uint64_t u64Size = 0, u64Hash = 0;
    std::string strSkipped;
    if (iStatus != 0 || !run.HashFile(strName, &u64Size, &u64Hash, &strSkipped)) continue;
    strText += strName + " " + std::to_string(u64Size) + " " + HashText(u64Hash) + "\n";
  }
  return run.WriteFile(RUN_STATUS, strText, pProblem);
}

bool RemoveRunRecord(const CSweepDir& run, std::string* pProblem) { return run.RemoveFile(RUN_STATUS, pProblem); }

bool IsRunDone(const CSweepDir& run, std::string* pWhy) {
  std::string strText;
  int iStatus = -1;
  if (!ReadStatusText(run, &strText, &iStatus)) {
    const SWEEPENTRY eEntry = run.EntryOf(RUN_STATUS);
    *pWhy = eEntry == ENTRY_MISSING ? "has not ended (no status file)"
            : eEntry == ENTRY_LINK  ? "has not ended: " + run.PathOf(RUN_STATUS) + " is a symbolic link"
                                    : "has not ended: " + run.PathOf(RUN_STATUS) + " is damaged";
    return false;
  }
  if (iStatus != 0) {
    *pWhy = "failed with status " + std::to_string(iStatus) + " (see " + run.PathOf(RUN_STDOUT) + ")";
    return false;
  }
  std::map<std::string, SFileMark> mapMarks;
  if (!ParseMarks(strText, &mapMarks)) {
    *pWhy = "ended with 0, but " + run.PathOf(RUN_STATUS) + " is damaged";
    return false;
  }
  for (const std::string& strName : RequiredFiles()) {
    if (mapMarks.count(strName) > 0) continue;
    *pWhy = "ended with 0, but " + run.PathOf(RUN_STATUS) + " does not record its " + strName;
    return false;
  }
  for (const auto& entry : mapMarks) {
    const std::string strDifference = Difference(run, entry.first, entry.second);
    if (strDifference.empty()) continue;
    *pWhy = "ended with 0, but " + strDifference;
    return false;
  }
  return true;
}
