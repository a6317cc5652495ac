#include "sweep/SweepStatus.h"

#include <cstdio>
#include <vector>

#include "sweep/SweepClaim.h"
#include "sweep/SweepDir.h"
#include "sweep/SweepOutdir.h"
#include "sweep/SweepRecord.h"

namespace {

constexpr size_t NAMED_AT_MOST = 20;  // runs named of each kind; the counts say the rest

void Name(const char* szKind, const std::vector<std::string>& vLines) {
  for (size_t i = 0; i < vLines.size() && i < NAMED_AT_MOST; ++i) printf("%s\n", vLines[i].c_str());
  if (vLines.size() > NAMED_AT_MOST) printf("and %zu more runs %s\n", vLines.size() - NAMED_AT_MOST, szKind);
}

}  // namespace

RUNSTATE LookAtRun(const CSweepDir& run, std::string* pWhy) {
  if (IsRunDone(run, pWhy)) return RUN_DONE;
  CRunClaim claim(run);
  SClaimOwner owner;
  const CLAIMSTATE eClaim = claim.Look(&owner);
  if (eClaim == CLAIM_LIVE || eClaim == CLAIM_ELSEWHERE || eClaim == CLAIM_OURS) {
    *pWhy = "is under way: claimed by " + DescribeOwner(owner);
    return RUN_UNDER_WAY;
  }
  if (eClaim == CLAIM_BLOCKED) {
    *pWhy = "cannot be claimed: " + ClaimBlocker(run);
    return RUN_FAILED;
  }
  if (eClaim == CLAIM_STALE) {
    *pWhy = "was stopped without a status: the copy that ran it (" + DescribeOwner(owner) + ") is gone";
    return RUN_FAILED;
  }
  int iStatus = 0;
  if (!ReadRunStatus(run, &iStatus) && run.EntryOf(RUN_STATUS) == ENTRY_MISSING) {
    *pWhy = "never started";
    return RUN_NEVER_STARTED;
  }
  return RUN_FAILED;
}

int ShowSweepStatus(const std::string& strOutdir) {
  CSweepDir outdir, runs;
  SRunList list;
  std::string strProblem;
  if (!outdir.Open(strOutdir, false, &strProblem) || !ReadRunList(outdir, &list, &strProblem) ||
      !runs.OpenInside(outdir, RUNS_FOLDER, false, &strProblem)) {
    fprintf(stderr, "morvex-sweep status: %s\n", strProblem.c_str());
    return 1;
  }
  size_t uCounts[4] = {};
  std::vector<std::string> vUnderWay, vFailed;
  for (const std::string& strId : list.vIds) {
    CSweepDir run;
    std::string strWhy = "never started";
    const RUNSTATE eState = run.OpenInside(runs, strId, false, &strWhy) ? LookAtRun(run, &strWhy) : RUN_NEVER_STARTED;
    ++uCounts[eState];
    if (eState == RUN_UNDER_WAY) vUnderWay.push_back("run " + strId + " " + strWhy);
    if (eState == RUN_FAILED) vFailed.push_back("run " + strId + " " + strWhy);
  }
  Name("under way", vUnderWay);
  Name("that failed", vFailed);
  printf("%zu run%s in %s: %zu done, %zu under way, %zu failed, %zu never started\n", list.vIds.size(),
         list.vIds.size() == 1 ? "" : "s", strOutdir.c_str(), uCounts[RUN_DONE], uCounts[RUN_UNDER_WAY],
         uCounts[RUN_FAILED], uCounts[RUN_NEVER_STARTED]);
  return uCounts[RUN_DONE] == list.vIds.size() ? 0 : 3;
}
