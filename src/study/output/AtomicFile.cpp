#include "study/output/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "study/output/OutputFiles.h"
#include "study/state/FilePath.h"

namespace {

std::atomic<unsigned> g_uNextName{0};

// The reason a target cannot be replaced, or "" when it is a regular file or does not exist.
std::string TargetProblem(const std::string& strTarget) {
  struct stat info;
  if (stat(strTarget.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
  return S_ISDIR(info.st_mode) ? strerror(EISDIR) : "not a regular file (a device, a pipe or a socket)";
}

}  // namespace

CAtomicFile::~CAtomicFile() { Abandon(); }

bool CAtomicFile::Open(const std::string& strTargetIn, std::string* pError) {
  Abandon();
  strTarget = strTargetIn;
  *pError = TargetProblem(strTarget);
  if (!pError->empty()) return false;
  strTemporary = HiddenName(strTarget);
  // 0666 less the umask: the file gets the mode any new file of the user gets.
  const int iFd = open(strTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (iFd < 0 || (pFile = fdopen(iFd, "wb")) == nullptr) {
    // Something under the hidden name (a link, a pipe, a folder): that name is what is in the way.
    *pError = iFd < 0 && errno == EEXIST
                  ? "its hidden file " + strTemporary + " is in the way (" + strerror(EEXIST) + ")"
                  : strerror(errno);
    if (iFd >= 0) close(iFd);
    strTemporary.clear();
    return false;
  }
  return true;
}

bool CAtomicFile::Commit(std::string* pError) {
  if (pFile == nullptr) {
    *pError = strerror(EBADF);
    return false;
  }
  FILE* pDone = pFile;
  pFile = nullptr;
  const bool bFlushed = fflush(pDone) == 0 && !ferror(pDone);
  const int iFlushError = errno;
  const bool bClosed = fclose(pDone) == 0;
  if (!bFlushed || !bClosed || rename(strTemporary.c_str(), strTarget.c_str()) != 0) {
    *pError = strerror(!bFlushed ? iFlushError : errno);
    unlink(strTemporary.c_str());
    strTemporary.clear();
    return false;
  }
  strTemporary.clear();
  return true;
}

void CAtomicFile::Abandon() {
  if (pFile != nullptr) fclose(pFile);
  pFile = nullptr;
  if (!strTemporary.empty()) unlink(strTemporary.c_str());
  strTemporary.clear();
}

std::string CAtomicFile::HiddenName(const std::string& strTarget) {
  const size_t uSlash = strTarget.rfind('/');
  const std::string strName = uSlash == std::string::npos ? strTarget : strTarget.substr(uSlash + 1);
  return FolderOf(strTarget) + "/." + strName + "." + std::to_string(getpid()) + "." +
         std::to_string(g_uNextName.fetch_add(1)) + ".tmp";
}

bool CAtomicFile::CanCreate(const std::string& strTarget, std::string* pError) {
  CAtomicFile file;
  return file.Open(strTarget, pError);
}
