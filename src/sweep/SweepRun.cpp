#include "sweep/SweepRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "study/SettingText.h"
#include "sweep/SweepDir.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepOutdir.h"
#include "sweep/SweepPlan.h"
#include "sweep/SweepRecord.h"

namespace {

const int kForwarded[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_iChild = 0;    // the pid of morvex once started
volatile sig_atomic_t g_iPending = 0;  // a signal that came before it was started

void PassOn(int iSignal) {
  if (g_iChild > 0) {
    kill(static_cast<pid_t>(g_iChild), iSignal);
  } else {
    g_iPending = iSignal;
  }
}

void SetHandlers(void (*pHandler)(int)) {
  struct sigaction action {};
  action.sa_handler = pHandler;
  sigemptyset(&action.sa_mask);
  for (int iSignal : kForwarded) sigaction(iSignal, &action, nullptr);
}

// In the child: the folder, the output files made afresh in it, then morvex. Only
// async-signal-safe calls; the names were checked for links before, and are opened without
// following one all the same.
[[noreturn]] void StartMorvex(int iFolder, const char* szMorvex) {
  SetHandlers(SIG_DFL);
  const int iIn = open("/dev/null", O_RDONLY);
  if (fchdir(iFolder) != 0) _exit(126);
  const int iOut = MakeFreshFileAt(iFolder, RUN_STDOUT, 0644);
  const int iErr = MakeFreshFileAt(iFolder, RUN_STDERR, 0644);
  if (iIn < 0 || iOut < 0 || iErr < 0) _exit(126);
  dup2(iIn, STDIN_FILENO);
  dup2(iOut, STDOUT_FILENO);
  dup2(iErr, STDERR_FILENO);
  for (int iFd : {iIn, iOut, iErr}) {
    if (iFd > STDERR_FILENO) close(iFd);
  }
  char szName[] = "morvex";
  char* argv[] = {szName, nullptr};
  execv(szMorvex, argv);
  const char szFailed[] = "morvex-sweep: cannot start morvex\n";
  (void)!write(STDERR_FILENO, szFailed, sizeof(szFailed) - 1);
  _exit(127);
}

// Waits for morvex; its exit status, or 128 + the signal that ended it.
int WaitFor(pid_t iPid) {
  int iWait = 0;
  while (waitpid(iPid, &iWait, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(iWait)) return WEXITSTATUS(iWait);
  return WIFSIGNALED(iWait) ? 128 + WTERMSIG(iWait) : 127;
}

// The id and folder of the run with that number in the plan; false with *pProblem.
bool OpenRun(const std::string& strOutdir, const std::string& strIndex, std::string* pId, CSweepDir* pRun,
             std::string* pProblem) {
  CSweepDir outdir, runs;
  SRunList list;
  if (!outdir.Open(strOutdir, false, pProblem) || !ReadRunList(outdir, &list, pProblem)) return false;
  uint64_t u64Index = 0;
  if (!ParseUnsigned(strIndex, &u64Index) || u64Index >= list.vIds.size()) {
    *pProblem = "no run " + strIndex + " in " + strOutdir + ": its plan numbers the runs from 0 to " +
                std::to_string(list.vIds.size() - 1);
    return false;
  }
  *pId = list.vIds[u64Index];
  if (runs.OpenInside(outdir, RUNS_FOLDER, false, pProblem) && pRun->OpenInside(runs, *pId, false, pProblem)) {
    return true;
  }
  if (outdir.EntryOf(RUNS_FOLDER) == ENTRY_MISSING || (runs.Fd() >= 0 && runs.EntryOf(*pId) == ENTRY_MISSING)) {
    *pProblem += ": plan the sweep again (scripts/sweep) to make it";
  }
  return false;
}

// The run's names checked for links, its old status and files removed: morvex makes its files
// afresh, so none is written through a link or another hard link of an old file.
bool ClearRun(const CSweepDir& run, std::string* pProblem) {
  if (!RefuseLinksInRun(run, pProblem)) return false;
  if (run.EntryOf(RUN_SETTINGS) != ENTRY_FILE) {
    *pProblem = run.PathOf(RUN_SETTINGS) + " is missing: plan the sweep again (scripts/sweep) to make it";
    return false;
  }
  for (const char* szName : {RUN_TIME_SERIES, RUN_CITY_SERIES, RUN_SUMMARY, RUN_CHART}) {
    if (!run.RemoveFile(szName, pProblem)) return false;
  }
  for (const char* szName : RUN_VIDEOS) {
    if (!run.RemoveFile(szName, pProblem)) return false;
  }
  return RemoveRunRecord(run, pProblem);
}

int Refuse(const std::string& strProblem) {
  fprintf(stderr, "morvex-sweep run: %s\n", strProblem.c_str());
  return 1;
}

}  // namespace

int RunSweepTask(const std::string& strOutdir, const std::string& strIndex) {
  std::string strId, strProblem, strMorvex, strWhy;
  CSweepDir run;
  if (!OpenRun(strOutdir, strIndex, &strId, &run, &strProblem)) return Refuse(strProblem);
  if (IsRunDone(run, &strWhy)) return 0;
  if (!FindMorvex(&strMorvex, &strProblem) || !ClearRun(run, &strProblem)) return Refuse(strProblem);

  SetHandlers(PassOn);
  const pid_t iPid = fork();
  if (iPid == 0) StartMorvex(run.Fd(), strMorvex.c_str());
  if (iPid < 0) return Refuse(std::string("cannot start morvex: ") + strerror(errno));
  g_iChild = iPid;
  if (g_iPending != 0) kill(iPid, g_iPending);
  const int iStatus = WaitFor(iPid);
  SetHandlers(SIG_DFL);

  if (!WriteRunRecord(run, iStatus, &strProblem)) return Refuse(strProblem);
  if (iStatus != 0) {
    fprintf(stderr, "run %s ended with status %d (see %s)\n", strId.c_str(), iStatus, run.PathOf(RUN_STDOUT).c_str());
  }
  return iStatus;
}
