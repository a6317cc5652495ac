#include "study/output/OutputLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "frame/Management.h"
#include "study/output/OutputFiles.h"
#include "study/state/FilePath.h"

namespace {

// A file that another process locked, then removed or replaced, is no hold: tried again this often.
constexpr int HOLD_TRIES = 8;

// The process holding a flock on the file, from /proc/locks ("1: FLOCK ADVISORY WRITE 4711
// 08:02:1234 0 EOF"); 0 when it is not listed (another machine's, on a shared file system).
long HolderOf(const struct stat& info) {
  char szFile[64];
  snprintf(szFile, sizeof(szFile), "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
           static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  std::string strLine;
  while (std::getline(locks, strLine)) {
    std::istringstream fields(strLine);
    std::string strNumber, strKind, strMode, strAccess, strFile;
    long lPid = 0;
    if (fields >> strNumber >> strKind >> strMode >> strAccess >> lPid >> strFile && strKind == "FLOCK" &&
        strFile == szFile && lPid > 0) {
      return lPid;
    }
  }
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

COutputLock::~COutputLock() { Release(); }

std::string COutputLock::LockName(const std::string& strOutput) {
  const size_t uSlash = strOutput.rfind('/');
  const std::string strName = uSlash == std::string::npos ? strOutput : strOutput.substr(uSlash + 1);
  return FolderOf(strOutput) + "/." + strName + ".lock";
}

long COutputLock::Take(const std::vector<std::string>& vInPlace, const std::vector<std::string>& vReplaced,
                       std::string* pProblem) {
  Release();
  bool bHeld = true;
  for (const std::string& strPath : vInPlace) {
    bHeld = bHeld && (strPath.empty() || Hold(strPath, strPath, false, pProblem));
  }
  for (const std::string& strPath : vReplaced) {
    bHeld = bHeld && (strPath.empty() || Hold(strPath, LockName(strPath), true, pProblem));
  }
  if (bHeld) return ERR_NOERROR;
  Drop(true);
  return STUDY_FILE_CREATE;
}

void COutputLock::Release() { Drop(false); }

// A file is removed while it is still held: whoever opened it meanwhile finds, once it holds the
// file, that the name is no longer the file's, and tries again.
void COutputLock::Drop(bool bRemoveMade) {
  for (const SHold& hold : vHolds) {
    if (hold.bLockFile || (bRemoveMade && hold.bMade)) unlink(hold.strPath.c_str());
    close(hold.iFd);
  }
  vHolds.clear();
}

bool COutputLock::Hold(const std::string& strOutput, const std::string& strPath, bool bLockFile,
                       std::string* pProblem) {
  for (int iTry = 0; iTry < HOLD_TRIES; ++iTry) {
    // Not blocking, never emptied: another run's output is opened without a change to it, and
    // the run needs to write its own. A lock file is never a link: one planted there is refused.
    bool bMade = true;
    const int iFlags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | (bLockFile ? O_NOFOLLOW : 0);
    int iFd = open(strPath.c_str(), iFlags | O_CREAT | O_EXCL, 0644);
    if (iFd < 0 && errno == EEXIST) {
      bMade = false;
      iFd = open(strPath.c_str(), iFlags);
      if (iFd < 0 && errno == ENOENT) continue;  // removed in between
    }
    struct stat held, named;
    if (iFd < 0 || fstat(iFd, &held) != 0 || !S_ISREG(held.st_mode)) {
      *pProblem = "cannot create " + strOutput + ": " + (bLockFile ? "its lock file " + strPath + ": " : "") +
                  (iFd < 0 ? strerror(errno) : "not a regular file");
      if (iFd >= 0) close(iFd);
      return false;
    }
    if (flock(iFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      const long lHolder = HolderOf(held);
      close(iFd);
      *pProblem = "cannot create " + strOutput + ": another study run " +
                  (lHolder > 0 ? "(process " + std::to_string(lHolder) + ") " : "") + "is writing it";
      return false;
    }
    // A file system without locks (errno other than EWOULDBLOCK) holds nothing, and stops no run.
    if (stat(strPath.c_str(), &named) == 0 && SameFile(held, named)) {
      vHolds.push_back({iFd, strPath, bLockFile, bMade});
      return true;
    }
    close(iFd);
  }
  *pProblem = "cannot create " + strOutput + ": another process keeps replacing it";
  return false;
}
