#include "sweep/SweepOutdir.h"

#include <unistd.h>

#include "config/MorvexPropertyBag.h"
#include "sweep/SweepCsv.h"
#include "sweep/SweepDir.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepPlan.h"
#include "sweep/SweepPresent.h"
#include "sweep/SweepRecord.h"

const char* const RUNS_FOLDER = "runs";

namespace {

const char* const kFingerprint = "plan.fingerprint";
const char* const kRunList = "runs.csv";

// The fingerprint OUTDIR was planned with: "" when it has none; false when it cannot be read.
bool ReadFingerprint(const CSweepDir& outdir, std::string* pFingerprint, std::string* pProblem) {
  pFingerprint->clear();
  if (outdir.EntryOf(kFingerprint) == ENTRY_MISSING) return true;
  if (!outdir.ReadFile(kFingerprint, pFingerprint, pProblem)) return false;
  while (!pFingerprint->empty() && (pFingerprint->back() == '\n' || pFingerprint->back() == '\r')) {
    pFingerprint->pop_back();
  }
  return true;
}

std::vector<std::string> Lines(const std::string& strText) {
  std::vector<std::string> vLines(1);
  for (char c : strText) {
    if (c == '\n') {
      vLines.emplace_back();
    } else {
      vLines.back() += c;
    }
  }
  return vLines;
}

// The saved state a plan goes on from, by its fingerprint's line "present <size> <hash> <path>".
struct SPresentLine {
  std::string strSize, strHash, strPath;
};

SPresentLine ParsePresent(const std::string& strLine) {
  SPresentLine present;
  const size_t uSize = strLine.find(' '), uHash = strLine.find(' ', uSize + 1);
  const size_t uPath = uHash == std::string::npos ? std::string::npos : strLine.find(' ', uHash + 1);
  if (uPath == std::string::npos) return present;
  present.strSize = strLine.substr(uSize + 1, uHash - uSize - 1);
  present.strHash = strLine.substr(uHash + 1, uPath - uHash - 1);
  present.strPath = strLine.substr(uPath + 1);
  return present;
}

// Why OUTDIR cannot take a plan whose runs are those of its own but whose saved states are not,
// after OUTDIR's path: " holds a sweep from another present: /x/present.bin has changed ...".
std::string PresentChange(const std::vector<std::string>& vOld, const std::vector<std::string>& vNew) {
  const std::string strMixed = ": its runs would go on from two presents. ";
  for (size_t i = 1; i < vNew.size(); ++i) {
    const SPresentLine now = ParsePresent(vNew[i]);
    const SPresentLine then = i < vOld.size() ? ParsePresent(vOld[i]) : SPresentLine();
    if (then.strPath.empty()) {
      return " was planned by an earlier morvex-sweep, which kept no fingerprint of its present " + now.strPath +
             ": whether that has changed since cannot be told, and its runs could go on from two presents. Name a "
             "new folder for the sweep";
    }
    if (vOld[i] == vNew[i]) continue;
    return " holds a sweep from another present: " + now.strPath + " has changed since the sweep began (now " +
           now.strSize + " bytes, hash " + now.strHash + "; " + then.strSize + " bytes, hash " + then.strHash +
           " then)" + strMixed + "Put that state back, or name a new folder for the runs from this one";
  }
  return " holds a sweep from other presents" + strMixed + "Name a new folder for the sweep";
}

std::string RunListText(const CSweepPlan& plan) {
  CsvRow vHeader = {"run"};
  for (const std::string& strName : plan.KeyNames()) vHeader.push_back(strName);
  std::string strText = JoinCsvRow(vHeader) + "\n";
  for (size_t uRun = 0; uRun < plan.RunCount(); ++uRun) {
    CsvRow vRow = {plan.RunId(uRun)};
    for (const std::string& strValue : plan.RunValues(uRun)) vRow.push_back(strValue);
    strText += JoinCsvRow(vRow) + "\n";
  }
  return strText;
}

// The folder of a run still to do, with the Morvex.conf it runs.
bool PrepareRun(const CSweepDir& runs, const CSweepPlan& plan, size_t uRun, bool* pPending, std::string* pProblem) {
  CSweepDir run;
  if (!run.OpenInside(runs, plan.RunId(uRun), true, pProblem)) return false;
  std::string strWhy;
  *pPending = !IsRunDone(run, &strWhy);
  if (!*pPending) return true;
  return run.WriteFile(RUN_SETTINGS, plan.RunSettingsText(uRun), pProblem);
}

}  // namespace

bool CheckOutdir(const std::string& strOutdir, const std::string& strFingerprint, std::string* pProblem) {
  if (!PathExists(strOutdir)) return true;
  if (!IsDirectory(strOutdir)) {
    *pProblem = strOutdir + " exists and is not a folder: name a new folder for the sweep's results";
    return false;
  }
  CSweepDir outdir;
  std::string strOld;
  if (!outdir.Open(strOutdir, false, pProblem) || !ReadFingerprint(outdir, &strOld, pProblem)) return false;
  if (strOld.empty()) {
    if (outdir.IsEmpty()) return true;
    *pProblem = strOutdir + " is a folder that holds other files and no sweep: name a new or empty folder";
    return false;
  }
  if (strOld == strFingerprint) return true;
  const std::vector<std::string> vOld = Lines(strOld), vNew = Lines(strFingerprint);
  if (vOld[0] != vNew[0]) {
    *pProblem = strOutdir + " holds a sweep of other settings (plan " + vOld[0] + ", these settings make plan " +
                vNew[0] + "): a sweep is continued only with the settings it was started with. " +
                "Name a new folder, or remove this one to start afresh";
    return false;
  }
  *pProblem = strOutdir + PresentChange(vOld, vNew);
  return false;
}

bool WritePlan(const std::string& strOutdir, const CSweepPlan& plan, const std::string& strFingerprint,
               std::vector<std::string>* pPending, std::string* pProblem) {
  pPending->clear();
  CSweepDir outdir, runs;
  if (!outdir.Open(strOutdir, true, pProblem) || !outdir.WriteFile(kFingerprint, strFingerprint + "\n", pProblem) ||
      !outdir.WriteFile(kRunList, RunListText(plan), pProblem) ||
      !runs.OpenInside(outdir, RUNS_FOLDER, true, pProblem)) {
    return false;
  }
  for (size_t uRun = 0; uRun < plan.RunCount(); ++uRun) {
    bool bPending = false;
    if (!PrepareRun(runs, plan, uRun, &bPending, pProblem)) return false;
    if (bPending) pPending->push_back(plan.RunId(uRun));
  }
  return true;
}

bool ReadRunList(const CSweepDir& outdir, SRunList* pList, std::string* pProblem) {
  std::string strText;
  if (!outdir.ReadFile(kRunList, &strText, pProblem)) {
    if (outdir.EntryOf(kRunList) == ENTRY_LINK) return false;
    *pProblem = outdir.Path() + " holds no sweep plan (" + kRunList + " is missing): plan the sweep first";
    return false;
  }
  const std::vector<CsvRow> vRows = ParseCsvText(strText);
  const std::string strDamaged = outdir.PathOf(kRunList) + " is damaged; plan the sweep again to write it anew: ";
  if (vRows.size() < 2 || vRows[0].empty() || vRows[0][0] != "run") {
    *pProblem = strDamaged + "it has no header and runs";
    return false;
  }
  *pList = SRunList();
  pList->vNames.assign(vRows[0].begin() + 1, vRows[0].end());
  for (size_t r = 1; r < vRows.size(); ++r) {
    const std::string strExpected = MakeRunId(r - 1, vRows.size() - 1);
    if (vRows[r].size() != vRows[0].size() || vRows[r][0] != strExpected) {
      *pProblem = strDamaged + "line " + std::to_string(r + 1) + " names run \"" + vRows[r][0] +
                  "\" where the plan has run " + strExpected;
      return false;
    }
    pList->vIds.push_back(vRows[r][0]);
    pList->vValues.emplace_back(vRows[r].begin() + 1, vRows[r].end());
  }
  return true;
}

bool RefuseLinksInRun(const CSweepDir& run, std::string* pProblem) {
  std::vector<std::string> vNames = {RUN_SETTINGS, RUN_STATUS, RUN_STDOUT, RUN_STDERR};
  vNames.insert(vNames.end(), RunOutputFiles().begin(), RunOutputFiles().end());
  for (const std::string& strName : vNames) {
    if (!run.RefuseLink(strName, pProblem) || !run.RefuseLink(strName + ".tmp", pProblem)) return false;
  }
  return true;
}

bool ReadRunSettings(const CSweepDir& run, CMorvexPropertyBag* pBag, std::string* pProblem) {
  const int iFile = run.OpenFile(RUN_SETTINGS, pProblem);
  if (iFile < 0) return false;
  // The reader takes a name: the name of the very file opened, whatever its folder holds now.
  const std::string strOpened = "/proc/self/fd/" + std::to_string(iFile);
  const long lResult = pBag->ReadProperties(strOpened.c_str());
  close(iFile);
  if (lResult == ERR_NOERROR) return true;
  *pProblem = "cannot read " + run.PathOf(RUN_SETTINGS) + " (error " + std::to_string(lResult) + ")";
  return false;
}

bool CheckRunPresent(const CSweepDir& outdir, const CSweepDir& run, std::string* pProblem) {
  CMorvexPropertyBag bag;
  std::string strPath, strPlanned;
  if (!ReadRunSettings(run, &bag, pProblem)) return false;
  if (bag.GetValueString("Study", "LoadState", &strPath, "") != ERR_NOERROR || strPath.empty()) return true;
  if (!ReadFingerprint(outdir, &strPlanned, pProblem)) return false;
  const std::vector<std::string> vPlanned = Lines(strPlanned);
  std::string strPrint;
  if (!HashPresent(strPath, &strPrint, pProblem)) return false;
  for (size_t i = 1; i < vPlanned.size(); ++i) {
    const SPresentLine then = ParsePresent(vPlanned[i]);
    if (then.strPath != strPath) continue;
    if (then.strSize + " " + then.strHash == strPrint) return true;
    const std::string strThen = then.strSize + " " + then.strHash;
    *pProblem = strPath + " has changed since the sweep was planned (now " + strPrint + ", " + strThen +
                " then): the run would go on from another present than the runs done. Put that state back, or plan "
                "a sweep from this one in a new folder";
    return false;
  }
  *pProblem = outdir.PathOf(kFingerprint) + " keeps no fingerprint of " + strPath +
              ", which the run goes on from: plan the sweep again (scripts/sweep) to check it";
  return false;
}
