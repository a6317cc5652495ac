#include "sweep/SweepRun.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "study/model/SettingText.h"
#include "sweep/SweepClaim.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepPlan.h"
#include "sweep/SweepRecord.h"

namespace {

const int kForwarded[] = {SIGINT, SIGTERM, SIGHUP};
const char* const kAttemptPrefix = "attempt-";

volatile sig_atomic_t g_iChild = 0;   // the pid of morvex while it runs
volatile sig_atomic_t g_iSignal = 0;  // the last signal that asked to stop

void PassOn(int iSignal) {
  g_iSignal = iSignal;
  if (g_iChild > 0) kill(static_cast<pid_t>(g_iChild), iSignal);
}

void SetHandlers(void (*pHandler)(int)) {
  struct sigaction action {};
  action.sa_handler = pHandler;
  sigemptyset(&action.sa_mask);
  for (int iSignal : kForwarded) sigaction(iSignal, &action, nullptr);
}

// In the child: the folder, the output files made afresh in it, then morvex, which ends with the
// copy that started it (a killed copy must not leave a run going that nobody records). Only
// async-signal-safe calls; the names are opened without following a link.
[[noreturn]] void StartMorvex(int iFolder, const char* szMorvex, pid_t iParent) {
  SetHandlers(SIG_DFL);
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != iParent) _exit(126);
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

// What a run leaves besides its Morvex.conf, moved in from the attempt once it has ended.
std::vector<std::string> Results() {
  std::vector<std::string> vNames(RunOutputFiles().begin(), RunOutputFiles().end());
  vNames.insert(vNames.end(), {RUN_STDOUT, RUN_STDERR});
  return vNames;
}

std::string AttemptName() {
  const SClaimOwner self = ThisProcess();
  std::string strName = kAttemptPrefix + self.strHost + "-" + std::to_string(self.lPid);
  for (char& c : strName) {
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  }
  return strName;
}

// With the claim held: the names checked for links, the attempts of owners gone cleared, the old
// status removed (the run has not ended until this attempt has), and this attempt's folder made
// afresh with the run's Morvex.conf.
bool PrepareAttempt(const CSweepDir& run, const std::string& strAttempt, CSweepDir* pAttempt, std::string* pProblem) {
  if (!RefuseLinksInRun(run, pProblem)) return false;
  std::string strSettings;
  if (run.EntryOf(RUN_SETTINGS) != ENTRY_FILE) {
    *pProblem = run.PathOf(RUN_SETTINGS) + " is missing: plan the sweep again (scripts/sweep) to make it";
    return false;
  }
  // The morvex of a copy that was killed may still be ending in its folder: what cannot be
  // removed now is left, and removed by a later attempt.
  for (const std::string& strName : run.Names()) {
    std::string strLeft;
    if (strName.compare(0, strlen(kAttemptPrefix), kAttemptPrefix) == 0) run.RemoveFolder(strName, &strLeft);
  }
  return RemoveRunRecord(run, pProblem) && run.ReadFile(RUN_SETTINGS, &strSettings, pProblem) &&
         pAttempt->OpenInside(run, strAttempt, true, pProblem) &&
         pAttempt->WriteFile(RUN_SETTINGS, strSettings, pProblem);
}

// The attempt's files moved into the run's folder (one it did not leave removes the old one), the
// record written last, the attempt's folder removed.
bool FinishAttempt(const CSweepDir& run, const CSweepDir& attempt, const std::string& strAttempt, int iStatus,
                   std::string* pProblem) {
  for (const std::string& strName : Results()) {
    const bool bMade = attempt.EntryOf(strName) == ENTRY_FILE;
    if (!(bMade ? attempt.MoveTo(strName, run, pProblem) : run.RemoveFile(strName, pProblem))) return false;
  }
  return WriteRunRecord(run, iStatus, pProblem) && run.RemoveFolder(strAttempt, pProblem);
}

int Refuse(const std::string& strProblem) {
  fprintf(stderr, "morvex-sweep run: %s\n", strProblem.c_str());
  return 1;
}

}  // namespace

CSweepRunner::CSweepRunner() {
  g_iSignal = 0;
  SetHandlers(PassOn);
}

CSweepRunner::~CSweepRunner() { SetHandlers(SIG_DFL); }

int CSweepRunner::StopSignal() const { return g_iSignal; }

bool CSweepRunner::Open(const std::string& strOutdir, std::string* pProblem) {
  return outdir.Open(strOutdir, false, pProblem) && ReadRunList(outdir, &list, pProblem) &&
         runs.OpenInside(outdir, RUNS_FOLDER, false, pProblem);
}

bool CSweepRunner::OpenRun(size_t uIndex, CSweepDir* pRun, std::string* pProblem) const {
  if (pRun->OpenInside(runs, list.vIds[uIndex], false, pProblem)) return true;
  if (runs.EntryOf(list.vIds[uIndex]) == ENTRY_MISSING)
    *pProblem += ": plan the sweep again (scripts/sweep) to make it";
  return false;
}

int CSweepRunner::Run(size_t uIndex) {
  const std::string& strId = list.vIds[uIndex];
  std::string strProblem, strMorvex, strWhy;
  CSweepDir run, attempt;
  if (!OpenRun(uIndex, &run, &strProblem)) return Refuse(strProblem);
  if (IsRunDone(run, &strWhy)) return 0;
  CRunClaim claim(run);
  SClaimOwner owner;
  if (!claim.Take(&owner, &strProblem)) {
    if (!strProblem.empty()) return Refuse(strProblem);
    fprintf(stderr, "morvex-sweep run: run %s is under way in another copy (%s): left to it\n", strId.c_str(),
            DescribeOwner(owner).c_str());
    return 0;
  }
  // Looked at again with the claim held: the copy that held it may have ended it in between.
  if (IsRunDone(run, &strWhy)) return 0;
  const std::string strAttempt = AttemptName();
  if (!FindMorvex(&strMorvex, &strProblem) || !CheckRunPresent(outdir, run, &strProblem) ||
      !PrepareAttempt(run, strAttempt, &attempt, &strProblem)) {
    return Refuse(strProblem);
  }

  const pid_t iParent = getpid();
  const pid_t iPid = fork();
  if (iPid == 0) StartMorvex(attempt.Fd(), strMorvex.c_str(), iParent);
  if (iPid < 0) return Refuse(std::string("cannot start morvex: ") + strerror(errno));
  g_iChild = iPid;
  if (g_iSignal != 0) kill(iPid, g_iSignal);
  const int iStatus = WaitFor(iPid);
  g_iChild = 0;

  if (!claim.StillOurs()) {
    return Refuse("run " + strId + " was taken over by another copy while it ran: " + run.PathOf(strAttempt) +
                  " is left as it is");
  }
  if (!FinishAttempt(run, attempt, strAttempt, iStatus, &strProblem)) return Refuse(strProblem);
  if (iStatus != 0) {
    fprintf(stderr, "run %s ended with status %d (see %s)\n", strId.c_str(), iStatus, run.PathOf(RUN_STDOUT).c_str());
  }
  return iStatus;
}

int RunSweepTask(const std::string& strOutdir, const std::string& strIndex) {
  CSweepRunner runner;
  std::string strProblem;
  if (!runner.Open(strOutdir, &strProblem)) return Refuse(strProblem);
  uint64_t u64Index = 0;
  if (!ParseUnsigned(strIndex, &u64Index) || u64Index >= runner.RunCount()) {
    return Refuse("no run " + strIndex + " in " + strOutdir + ": its plan numbers the runs from 0 to " +
                  std::to_string(runner.RunCount() - 1));
  }
  return runner.Run(static_cast<size_t>(u64Index));
}
