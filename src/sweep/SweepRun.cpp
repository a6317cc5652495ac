#include "sweep/SweepRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "study/SettingText.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepOutdir.h"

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

// In the child: the folder, the output files, then morvex. Only async-signal-safe calls.
[[noreturn]] void StartMorvex(const std::string& strFolder, const std::string& strMorvex) {
  SetHandlers(SIG_DFL);
  const int iIn = open("/dev/null", O_RDONLY);
  if (chdir(strFolder.c_str()) != 0) _exit(126);
  const int iOut = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int iErr = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (iIn < 0 || iOut < 0 || iErr < 0) _exit(126);
  dup2(iIn, STDIN_FILENO);
  dup2(iOut, STDOUT_FILENO);
  dup2(iErr, STDERR_FILENO);
  for (int iFd : {iIn, iOut, iErr}) {
    if (iFd > STDERR_FILENO) close(iFd);
  }
  char szName[] = "morvex";
  char* argv[] = {szName, nullptr};
  execv(strMorvex.c_str(), argv);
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

// The run's id from its number in the plan; false with *pProblem.
bool FindRun(const std::string& strOutdir, const std::string& strIndex, std::string* pId, std::string* pProblem) {
  SRunList list;
  if (!ReadRunList(strOutdir, &list, pProblem)) return false;
  uint64_t u64Index = 0;
  if (!ParseUnsigned(strIndex, &u64Index) || u64Index >= list.vIds.size()) {
    *pProblem = "no run " + strIndex + " in " + strOutdir + ": its plan numbers the runs from 0 to " +
                std::to_string(list.vIds.size() - 1);
    return false;
  }
  *pId = list.vIds[u64Index];
  return true;
}

int Refuse(const std::string& strProblem) {
  fprintf(stderr, "morvex-sweep run: %s\n", strProblem.c_str());
  return 1;
}

}  // namespace

int RunSweepTask(const std::string& strOutdir, const std::string& strIndex) {
  std::string strId, strProblem, strMorvex;
  if (!FindRun(strOutdir, strIndex, &strId, &strProblem)) return Refuse(strProblem);
  const std::string strFolder = RunFolder(strOutdir, strId);
  int iStatus = -1;
  if (ReadRunStatus(strFolder, &iStatus) && iStatus == 0) return 0;
  if (!PathExists(strFolder + "/Morvex.conf")) {
    return Refuse(strFolder + "/Morvex.conf is missing: plan the sweep again (scripts/sweep) to make it");
  }
  if (!FindMorvex(&strMorvex, &strProblem)) return Refuse(strProblem);
  RemoveRunStatus(strFolder);

  SetHandlers(PassOn);
  const pid_t iPid = fork();
  if (iPid == 0) StartMorvex(strFolder, strMorvex);
  if (iPid < 0) return Refuse(std::string("cannot start morvex: ") + strerror(errno));
  g_iChild = iPid;
  if (g_iPending != 0) kill(iPid, g_iPending);
  iStatus = WaitFor(iPid);
  SetHandlers(SIG_DFL);

  if (!WriteRunStatus(strFolder, iStatus, &strProblem)) return Refuse(strProblem);
  if (iStatus != 0) {
    fprintf(stderr, "run %s ended with status %d (see %s/stdout.txt)\n", strId.c_str(), iStatus, strFolder.c_str());
  }
  return iStatus;
}
