#include "sweep/SweepClaim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "sweep/SweepDir.h"

const char* const RUN_CLAIM = "claim";

namespace {

// A name of one process on one host, safe in a file name.
std::string OwnName(const SClaimOwner& owner) {
  std::string strName = "claim." + owner.strHost + "." + std::to_string(owner.lPid);
  for (char& c : strName) {
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  }
  return strName;
}

std::string Printable(std::string strText) {
  for (char& c : strText) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return strText;
}

// The start time of a process (field 22 of /proc/<pid>/stat), or "" when there is no such process.
std::string StartOf(long lPid) {
  std::ifstream in("/proc/" + std::to_string(lPid) + "/stat");
  std::string strStat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t uParen = strStat.rfind(')');
  if (uParen == std::string::npos) return "";
  std::istringstream fields(strStat.substr(uParen + 1));
  std::string strField;
  for (int i = 3; i <= 22 && fields >> strField; ++i) {
    if (i == 22) return strField;
  }
  return "";
}

// Whether the process is a copy of "morvex-sweep run" or "task" of this run's OUTDIR, by its
// command line; what cannot be read (another user's process or folder, where /proc hides them)
// cannot tell it from one and counts as one. A claim naming another live process (one planted, or
// copied from another sweep) would otherwise hold its run for good.
// Its arguments, the program's name without its folder first; false when they cannot be read.
bool CommandOf(const std::string& strProcess, std::vector<std::string>* pArgs) {
  std::ifstream in("/proc/" + strProcess + "/cmdline");
  if (!in) return false;
  const std::string strLine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pArgs->assign(1, "");
  for (char c : strLine) {
    if (c == '\0') {
      pArgs->emplace_back();
    } else {
      pArgs->back() += c;
    }
  }
  (*pArgs)[0] = (*pArgs)[0].substr((*pArgs)[0].rfind('/') + 1);
  return true;
}

bool IsSweepCopy(long lPid, const CSweepDir& run) {
  std::vector<std::string> vArgs, vSelf;
  if (!CommandOf(std::to_string(lPid), &vArgs)) return true;
  // This program may have been installed under another name ($MORVEX_SWEEP).
  const bool bProgram = vArgs[0] == "morvex-sweep" || (CommandOf("self", &vSelf) && vArgs[0] == vSelf[0]);
  if (!bProgram || vArgs.size() < 3 || (vArgs[1] != "run" && vArgs[1] != "task")) return false;
  // Its OUTDIR as that process names it, from its own working folder; the same folder however named.
  const std::string& strOutdir = vArgs[2];
  const std::string strSeen = strOutdir[0] == '/' ? strOutdir : "/proc/" + std::to_string(lPid) + "/cwd/" + strOutdir;
  struct stat theirs, ours;
  if (stat(strSeen.c_str(), &theirs) != 0 || fstatat(run.Fd(), "../..", &ours, 0) != 0) return true;
  return theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino;
}

std::string Now() {
  const time_t iNow = time(nullptr);
  struct tm parts {};
  gmtime_r(&iNow, &parts);
  char szText[64];
  strftime(szText, sizeof(szText), "%Y-%m-%d %H:%M:%S UTC", &parts);
  return szText;
}

std::string ClaimText(const SClaimOwner& owner) {
  return "host=" + owner.strHost + "\npid=" + std::to_string(owner.lPid) + "\nstart=" + owner.strStart +
         "\njob=" + owner.strJob + "\nsince=" + owner.strSince + "\n";
}

bool ParseClaim(const std::string& strText, SClaimOwner* pOwner) {
  std::istringstream in(strText);
  std::string strLine;
  while (std::getline(in, strLine)) {
    const size_t uEqual = strLine.find('=');
    if (uEqual == std::string::npos) continue;
    const std::string strKey = strLine.substr(0, uEqual), strValue = strLine.substr(uEqual + 1);
    if (strKey == "host") pOwner->strHost = strValue;
    if (strKey == "pid") pOwner->lPid = strtol(strValue.c_str(), nullptr, 10);
    if (strKey == "start") pOwner->strStart = strValue;
    if (strKey == "job") pOwner->strJob = strValue;
    if (strKey == "since") pOwner->strSince = strValue;
  }
  return !pOwner->strHost.empty() && pOwner->lPid > 0;
}

bool SameOwner(const SClaimOwner& a, const SClaimOwner& b) {
  return a.strHost == b.strHost && a.lPid == b.lPid && a.strStart == b.strStart && a.strSince == b.strSince;
}

}  // namespace

SClaimOwner ThisProcess() {
  SClaimOwner owner;
  char szHost[256] = {};
  gethostname(szHost, sizeof(szHost) - 1);
  owner.strHost = Printable(szHost);
  owner.lPid = static_cast<long>(getpid());
  owner.strStart = StartOf(owner.lPid);
  const char* szArrayJob = getenv("SLURM_ARRAY_JOB_ID");
  const char* szTask = getenv("SLURM_ARRAY_TASK_ID");
  const char* szJob = getenv("SLURM_JOB_ID");
  if (szArrayJob != nullptr && szTask != nullptr) {
    owner.strJob = Printable(std::string(szArrayJob) + "_" + szTask);
  } else if (szJob != nullptr) {
    owner.strJob = Printable(szJob);
  }
  owner.strSince = Now();
  return owner;
}

std::string DescribeOwner(const SClaimOwner& owner) {
  std::string strText = "host " + owner.strHost + ", process " + std::to_string(owner.lPid);
  if (!owner.strJob.empty()) strText += " (Slurm job " + owner.strJob + ")";
  return strText + ", since " + owner.strSince;
}

CRunClaim::~CRunClaim() { Release(); }

CLAIMSTATE CRunClaim::Look(SClaimOwner* pOwner) const {
  *pOwner = SClaimOwner();
  std::string strText, strProblem;
  const SWEEPENTRY eEntry = run.EntryOf(RUN_CLAIM);
  if (eEntry == ENTRY_MISSING) return CLAIM_NONE;
  if (eEntry != ENTRY_FILE) return CLAIM_BLOCKED;
  // A claim is linked in whole: one that cannot be read or names nobody was damaged, and holds nothing.
  if (!run.ReadFile(RUN_CLAIM, &strText, &strProblem) || !ParseClaim(strText, pOwner)) return CLAIM_STALE;
  const SClaimOwner self = ThisProcess();
  if (pOwner->strHost != self.strHost) return CLAIM_ELSEWHERE;
  if (pOwner->lPid == self.lPid && pOwner->strStart == self.strStart) return CLAIM_OURS;
  const std::string strStart = StartOf(pOwner->lPid);
  return !strStart.empty() && strStart == pOwner->strStart && IsSweepCopy(pOwner->lPid, run) ? CLAIM_LIVE : CLAIM_STALE;
}

std::string ClaimBlocker(const CSweepDir& run) {
  const SWEEPENTRY eEntry = run.EntryOf(RUN_CLAIM);
  const char* szWhat = eEntry == ENTRY_LINK     ? "a symbolic link"
                       : eEntry == ENTRY_FOLDER ? "a folder"
                                                : "no regular file";
  return run.PathOf(RUN_CLAIM) + " is " + szWhat + ", which no copy of the sweep makes: remove it to run the run";
}

bool CRunClaim::LinkOurs(std::string* pProblem) {
  const SClaimOwner self = ThisProcess();
  const std::string strOwn = OwnName(self), strText = ClaimText(self);
  const int iFile = MakeFreshFileAt(run.Fd(), strOwn.c_str(), 0644);
  bool bWritten = iFile >= 0 && write(iFile, strText.data(), strText.size()) == static_cast<ssize_t>(strText.size());
  if (iFile >= 0 && close(iFile) != 0) bWritten = false;
  const int iLinked = bWritten ? linkat(run.Fd(), strOwn.c_str(), run.Fd(), RUN_CLAIM, 0) : -1;
  const int iError = errno;
  unlinkat(run.Fd(), strOwn.c_str(), 0);
  if (iLinked == 0) return bHeld = true;
  if (!bWritten || iError != EEXIST) *pProblem = "cannot claim " + run.Path() + ": " + strerror(iError);
  return false;
}

// Moves the claim aside and removes it if it is still the stale one looked at; a claim taken
// afresh in between is put back.
bool CRunClaim::RemoveStale(const SClaimOwner& stale) {
  const std::string strAside = OwnName(ThisProcess()) + ".stale";
  if (renameat(run.Fd(), RUN_CLAIM, run.Fd(), strAside.c_str()) != 0) return errno == ENOENT;
  std::string strText, strProblem;
  SClaimOwner moved;
  const bool bSame =
      run.ReadFile(strAside, &strText, &strProblem) && (!ParseClaim(strText, &moved) || SameOwner(moved, stale));
  if (!bSame) linkat(run.Fd(), strAside.c_str(), run.Fd(), RUN_CLAIM, 0);
  unlinkat(run.Fd(), strAside.c_str(), 0);
  return true;
}

bool CRunClaim::Take(SClaimOwner* pOwner, std::string* pProblem) {
  pProblem->clear();
  for (int iTry = 0; iTry < 5; ++iTry) {
    if (LinkOurs(pProblem)) return true;
    if (!pProblem->empty()) return false;
    const CLAIMSTATE eState = Look(pOwner);
    if (eState == CLAIM_LIVE || eState == CLAIM_ELSEWHERE) return false;
    if (eState == CLAIM_BLOCKED) {
      *pProblem = "cannot claim the run: " + ClaimBlocker(run);
      return false;
    }
    if (eState == CLAIM_OURS) return bHeld = true;
    if (eState == CLAIM_STALE && !RemoveStale(*pOwner)) break;
  }
  *pProblem = "cannot claim " + run.Path() + ": its claim file keeps changing";
  return false;
}

bool CRunClaim::StillOurs() const {
  SClaimOwner owner;
  return Look(&owner) == CLAIM_OURS;
}

void CRunClaim::Drop(const SClaimOwner& seen) { RemoveStale(seen); }

void CRunClaim::Release() {
  if (bHeld && StillOurs()) unlinkat(run.Fd(), RUN_CLAIM, 0);
  bHeld = false;
}
