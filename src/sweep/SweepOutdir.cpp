#include "sweep/SweepOutdir.h"

#include <unistd.h>

#include "study/SettingText.h"
#include "sweep/SweepCsv.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepPlan.h"

namespace {

const char* const kFingerprint = "plan.fingerprint";
const char* const kRunList = "runs.csv";
const char* const kStatus = "status";

std::string ReadFingerprint(const std::string& strOutdir) {
  std::string strText;
  if (!ReadWholeFile(strOutdir + "/" + kFingerprint, &strText)) return "";
  while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r')) strText.pop_back();
  return strText;
}

std::string RunListText(const CSweepPlan& plan) {
  CsvRow vHeader = {"run"};
  for (const SSweepKey& key : plan.Keys()) vHeader.push_back(key.Name());
  std::string strText = JoinCsvRow(vHeader) + "\n";
  for (size_t uRun = 0; uRun < plan.RunCount(); ++uRun) {
    CsvRow vRow = {plan.RunId(uRun)};
    for (const std::string& strValue : plan.RunValues(uRun)) vRow.push_back(strValue);
    strText += JoinCsvRow(vRow) + "\n";
  }
  return strText;
}

}  // namespace

std::string RunFolder(const std::string& strOutdir, const std::string& strId) { return strOutdir + "/runs/" + strId; }

bool CheckOutdir(const std::string& strOutdir, const std::string& strFingerprint, std::string* pProblem) {
  if (!PathExists(strOutdir)) return true;
  if (!IsDirectory(strOutdir)) {
    *pProblem = strOutdir + " exists and is not a folder: name a new folder for the sweep's results";
    return false;
  }
  const std::string strOld = ReadFingerprint(strOutdir);
  if (strOld.empty()) {
    if (IsEmptyDirectory(strOutdir)) return true;
    *pProblem = strOutdir + " is a folder that holds other files and no sweep: name a new or empty folder";
    return false;
  }
  if (strOld == strFingerprint) return true;
  *pProblem = strOutdir + " holds a sweep of other settings (plan " + strOld + ", these settings make plan " +
              strFingerprint + "): a sweep is continued only with the settings it was started with. " +
              "Name a new folder, or remove this one to start afresh";
  return false;
}

bool WritePlan(const std::string& strOutdir, const CSweepPlan& plan, const std::string& strFingerprint,
               std::vector<std::string>* pPending, std::string* pProblem) {
  pPending->clear();
  if (!MakeDirectory(strOutdir, pProblem) || !MakeDirectory(strOutdir + "/runs", pProblem)) return false;
  if (!WriteFileAtomically(strOutdir + "/" + kFingerprint, strFingerprint + "\n", pProblem)) return false;
  if (!WriteFileAtomically(strOutdir + "/" + kRunList, RunListText(plan), pProblem)) return false;
  for (size_t uRun = 0; uRun < plan.RunCount(); ++uRun) {
    const std::string strFolder = RunFolder(strOutdir, plan.RunId(uRun));
    int iStatus = -1;
    if (ReadRunStatus(strFolder, &iStatus) && iStatus == 0) continue;
    if (!MakeDirectory(strFolder, pProblem)) return false;
    if (!WriteFileAtomically(strFolder + "/Morvex.conf", plan.RunSettingsText(uRun), pProblem)) return false;
    pPending->push_back(plan.RunId(uRun));
  }
  return true;
}

bool ReadRunList(const std::string& strOutdir, SRunList* pList, std::string* pProblem) {
  std::vector<CsvRow> vRows;
  if (!ReadCsvFile(strOutdir + "/" + kRunList, &vRows, pProblem) || vRows.empty() || vRows[0].empty() ||
      vRows[0][0] != "run") {
    *pProblem = strOutdir + " holds no sweep plan (" + kRunList + " is missing or damaged): plan the sweep first";
    return false;
  }
  *pList = SRunList();
  pList->vNames.assign(vRows[0].begin() + 1, vRows[0].end());
  for (size_t r = 1; r < vRows.size(); ++r) {
    if (vRows[r].size() != vRows[0].size()) {
      *pProblem = strOutdir + "/" + kRunList + ": line " + std::to_string(r + 1) + " is damaged";
      return false;
    }
    pList->vIds.push_back(vRows[r][0]);
    pList->vValues.emplace_back(vRows[r].begin() + 1, vRows[r].end());
  }
  if (pList->vIds.empty()) {
    *pProblem = strOutdir + "/" + kRunList + " lists no run";
    return false;
  }
  return true;
}

bool ReadRunStatus(const std::string& strRunFolder, int* pStatus) {
  std::string strText;
  if (!ReadWholeFile(strRunFolder + "/" + kStatus, &strText)) return false;
  while (!strText.empty() && (strText.back() == '\n' || strText.back() == ' ')) strText.pop_back();
  int64_t i64Status = 0;
  if (!ParseSigned(strText, &i64Status) || i64Status < 0 || i64Status > 100000) return false;
  *pStatus = static_cast<int>(i64Status);
  return true;
}

bool WriteRunStatus(const std::string& strRunFolder, int iStatus, std::string* pProblem) {
  return WriteFileAtomically(strRunFolder + "/" + kStatus, std::to_string(iStatus) + "\n", pProblem);
}

void RemoveRunStatus(const std::string& strRunFolder) { unlink((strRunFolder + "/" + kStatus).c_str()); }
