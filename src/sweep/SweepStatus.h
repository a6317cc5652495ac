// Where each run of a sweep stands, from its folder alone (nothing is changed): done (IsRunDone),
// under way (a copy holds its claim, SweepClaim.h), failed (it ended with another status, its files
// are not as it left them, or the copy that ran it is gone without a status), or never started.
// "morvex-sweep status OUTDIR" counts them. Main thread of morvex-sweep.
#pragma once

#include <string>

class CSweepDir;

enum RUNSTATE { RUN_DONE, RUN_UNDER_WAY, RUN_FAILED, RUN_NEVER_STARTED };

// The state of the run in this folder; for a run not done, *pWhy in words for the user ("is under
// way: claimed by host vm, process 12, since ...", "failed with status 102 (see ...)", "never started").
RUNSTATE LookAtRun(const CSweepDir& run, std::string* pWhy);

// Prints the counts and names the runs under way and failed. Returns 0 when every run is done,
// 3 when some are not, 1 when OUTDIR holds no sweep.
int ShowSweepStatus(const std::string& strOutdir);
