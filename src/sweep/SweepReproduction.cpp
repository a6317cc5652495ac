#include "sweep/SweepReproduction.h"

#include <cmath>
#include <cstdlib>

#include "study/model/SettingText.h"
#include "study/output/StudyRecorder.h"
#include "sweep/SweepCsv.h"
#include "sweep/SweepDir.h"
#include "sweep/SweepPlan.h"

namespace {

// A finite number of at least 0 filling the whole field; strtod alone would take "1.5x" or "nan".
bool ParseR(const std::string& strField, double* pR) {
  if (strField.empty()) return false;
  char* pEnd = nullptr;
  const double dR = strtod(strField.c_str(), &pEnd);
  if (pEnd != strField.c_str() + strField.size() || !std::isfinite(dR) || dR < 0.0) return false;
  *pR = dR;
  return true;
}

}  // namespace

bool ParseReproduction(const std::string& strText, uint64_t u64LastCycle, std::vector<double>* pR, std::string* pWhy) {
  pR->clear();
  const std::vector<CsvRow> vRows = ParseCsvText(strText);
  if (vRows.empty() || JoinCsvRow(vRows[0]) != REPRODUCTION_HEADER) {
    *pWhy = "its " + std::string(RUN_REPRODUCTION) + " is not of this Morvex (another header)";
    return false;
  }
  const int iR = ColumnOf(vRows[0], "r"), iComplete = ColumnOf(vRows[0], "complete");
  // Cycles follow one another from the first, which lies within the run: a cycle number far out
  // cannot make the series huge.
  uint64_t u64First = 0;
  if (vRows.size() > 1 && (vRows[1].empty() || !ParseUnsigned(vRows[1][0], &u64First) || u64First > u64LastCycle)) {
    u64First = UINT64_MAX;
  }
  if (u64First != UINT64_MAX) pR->assign(u64First, std::nan(""));
  for (size_t r = 1; r < vRows.size(); ++r) {
    double dR = std::nan("");
    const CsvRow& vRow = vRows[r];
    const uint64_t u64Cycle = u64First + (r - 1);
    if (u64First == UINT64_MAX || u64Cycle > u64LastCycle || vRow.size() != vRows[0].size() ||
        vRow[0] != std::to_string(u64Cycle) || (vRow[iComplete] != "0" && vRow[iComplete] != "1") ||
        (!vRow[iR].empty() && !ParseR(vRow[iR], &dR))) {
      *pWhy = "its " + std::string(RUN_REPRODUCTION) + " is damaged at line " + std::to_string(r + 1);
      pR->clear();
      return false;
    }
    // The last cycles of a run can still grow: their R would pull the band's tail towards 0.
    pR->push_back(vRow[iComplete] == "1" ? dR : std::nan(""));
  }
  return true;
}

bool ReadRunReproduction(const CSweepDir& run, uint64_t u64LastCycle, std::vector<double>* pR, std::string* pWhy) {
  std::string strText, strProblem;
  if (!run.ReadFile(RUN_REPRODUCTION, &strText, &strProblem)) {
    *pWhy = "its " + std::string(RUN_REPRODUCTION) + " cannot be read (" + strProblem + ")";
    return false;
  }
  return ParseReproduction(strText, u64LastCycle, pR, pWhy);
}
