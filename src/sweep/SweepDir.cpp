#include "sweep/SweepDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sweep/SweepFiles.h"

namespace {

constexpr int READ_FLAGS = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;  // a FIFO must not block the read
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool WriteAll(int iFd, const std::string& strText) {
  for (size_t uDone = 0; uDone < strText.size();) {
    const ssize_t iWritten = write(iFd, strText.data() + uDone, strText.size() - uDone);
    if (iWritten < 0 && errno == EINTR) continue;
    if (iWritten <= 0) return false;
    uDone += static_cast<size_t>(iWritten);
  }
  return true;
}

}  // namespace

int MakeFreshFileAt(int iDirFd, const char* szName, mode_t iMode) {
  if (unlinkat(iDirFd, szName, 0) != 0 && errno != ENOENT) return -1;
  return openat(iDirFd, szName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, iMode);
}

CSweepDir::~CSweepDir() {
  if (iFd >= 0) close(iFd);
}

bool CSweepDir::Open(const std::string& strPathIn, bool bMake, std::string* pProblem) {
  if (bMake && !MakeDirectory(strPathIn, pProblem)) return false;
  if (iFd >= 0) close(iFd);
  strPath = strPathIn;
  iFd = open(strPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (iFd >= 0) return true;
  *pProblem = "cannot open the folder " + strPath + ": " + strerror(errno);
  return false;
}

bool CSweepDir::OpenInside(const CSweepDir& parent, const std::string& strName, bool bMake, std::string* pProblem) {
  if (iFd >= 0) close(iFd);
  strPath = parent.PathOf(strName);
  if (bMake && mkdirat(parent.Fd(), strName.c_str(), 0755) != 0 && errno != EEXIST) {
    *pProblem = "cannot make the folder " + strPath + ": " + strerror(errno);
    return false;
  }
  iFd = openat(parent.Fd(), strName.c_str(), FOLDER_FLAGS);
  if (iFd >= 0) return true;
  const int iError = errno;
  *pProblem = parent.Failure("open the folder", strName, iError);
  return false;
}

SWEEPENTRY CSweepDir::EntryOf(const std::string& strName) const {
  struct stat info;
  if (fstatat(iFd, strName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return ENTRY_MISSING;
  if (S_ISLNK(info.st_mode)) return ENTRY_LINK;
  if (S_ISREG(info.st_mode)) return ENTRY_FILE;
  return S_ISDIR(info.st_mode) ? ENTRY_FOLDER : ENTRY_OTHER;
}

std::string CSweepDir::Failure(const std::string& strWhat, const std::string& strName, int iError) const {
  if (EntryOf(strName) == ENTRY_LINK) {
    return PathOf(strName) + " is a symbolic link: a sweep follows no link inside its folder; remove it";
  }
  return "cannot " + strWhat + " " + PathOf(strName) + ": " + strerror(iError);
}

bool CSweepDir::RefuseLink(const std::string& strName, std::string* pProblem) const {
  if (EntryOf(strName) != ENTRY_LINK) return true;
  *pProblem = Failure("", strName, ELOOP);
  return false;
}

int CSweepDir::OpenFile(const std::string& strName, std::string* pProblem) const {
  const int iFile = openat(iFd, strName.c_str(), READ_FLAGS);
  if (iFile < 0) {
    const int iError = errno;
    *pProblem = iError == ENOENT ? PathOf(strName) + " is missing" : Failure("read", strName, iError);
    return -1;
  }
  struct stat info;
  if (fstat(iFile, &info) == 0 && S_ISREG(info.st_mode)) return iFile;
  close(iFile);
  *pProblem = PathOf(strName) + " is no regular file";
  return -1;
}

bool CSweepDir::ReadFile(const std::string& strName, std::string* pText, std::string* pProblem) const {
  const int iFile = OpenFile(strName, pProblem);
  if (iFile < 0) return false;
  pText->clear();
  char szBuffer[65536];
  ssize_t iRead = 0;
  while ((iRead = read(iFile, szBuffer, sizeof(szBuffer))) != 0) {
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead < 0) break;
    pText->append(szBuffer, static_cast<size_t>(iRead));
  }
  const int iError = errno;
  close(iFile);
  if (iRead == 0) return true;
  *pProblem = Failure("read", strName, iError);
  return false;
}

bool CSweepDir::HashFile(const std::string& strName, uint64_t* pSize, uint64_t* pHash, std::string* pProblem) const {
  const int iFile = OpenFile(strName, pProblem);
  if (iFile < 0) return false;
  *pSize = 0;
  *pHash = FNV_OFFSET_BASIS;
  char szBuffer[65536];
  ssize_t iRead = 0;
  while ((iRead = read(iFile, szBuffer, sizeof(szBuffer))) != 0) {
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead < 0) break;
    *pHash = HashBytes(szBuffer, static_cast<size_t>(iRead), *pHash);
    *pSize += static_cast<uint64_t>(iRead);
  }
  const int iError = errno;
  close(iFile);
  if (iRead == 0) return true;
  *pProblem = Failure("read", strName, iError);
  return false;
}

bool CSweepDir::WriteFile(const std::string& strName, const std::string& strText, std::string* pProblem,
                          mode_t iMode) const {
  const std::string strTemp = strName + ".tmp";
  if (!RefuseLink(strName, pProblem) || !RefuseLink(strTemp, pProblem)) return false;
  const int iFile = MakeFreshFileAt(iFd, strTemp.c_str(), iMode);
  bool bOk = iFile >= 0 && WriteAll(iFile, strText);
  int iError = errno;
  if (iFile >= 0 && close(iFile) != 0 && bOk) {
    bOk = false;
    iError = errno;
  }
  if (bOk && renameat(iFd, strTemp.c_str(), iFd, strName.c_str()) == 0) return true;
  if (bOk) iError = errno;
  *pProblem = "cannot write " + PathOf(strName) + ": " + strerror(iError);
  if (iFile >= 0) unlinkat(iFd, strTemp.c_str(), 0);
  return false;
}

bool CSweepDir::RemoveFile(const std::string& strName, std::string* pProblem) const {
  const SWEEPENTRY eEntry = EntryOf(strName);
  if (eEntry == ENTRY_MISSING) return true;
  if (!RefuseLink(strName, pProblem)) return false;
  if (eEntry != ENTRY_FOLDER && unlinkat(iFd, strName.c_str(), 0) == 0) return true;
  *pProblem = "cannot remove " + PathOf(strName) + ": " + (eEntry == ENTRY_FOLDER ? "it is a folder" : strerror(errno));
  return false;
}

bool CSweepDir::Rename(const std::string& strFrom, const std::string& strTo, std::string* pProblem) const {
  if (!RefuseLink(strTo, pProblem)) return false;
  if (renameat(iFd, strFrom.c_str(), iFd, strTo.c_str()) == 0) return true;
  *pProblem = "cannot rename " + PathOf(strFrom) + " to " + strTo + ": " + strerror(errno);
  return false;
}

bool CSweepDir::MoveTo(const std::string& strName, const CSweepDir& to, std::string* pProblem) const {
  if (!RefuseLink(strName, pProblem) || !to.RefuseLink(strName, pProblem)) return false;
  if (renameat(iFd, strName.c_str(), to.Fd(), strName.c_str()) == 0) return true;
  *pProblem = "cannot move " + PathOf(strName) + " to " + to.Path() + ": " + strerror(errno);
  return false;
}

bool CSweepDir::RemoveFolder(const std::string& strName, std::string* pProblem) const {
  CSweepDir folder;
  if (EntryOf(strName) == ENTRY_MISSING) return true;
  if (!folder.OpenInside(*this, strName, false, pProblem)) return false;
  for (const std::string& strEntry : folder.Names()) {
    if (folder.EntryOf(strEntry) == ENTRY_FOLDER) {
      *pProblem = "cannot remove " + folder.PathOf(strEntry) + ": it is a folder";
      return false;
    }
    if (unlinkat(folder.Fd(), strEntry.c_str(), 0) != 0 && errno != ENOENT) {
      *pProblem = "cannot remove " + folder.PathOf(strEntry) + ": " + strerror(errno);
      return false;
    }
  }
  if (unlinkat(iFd, strName.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
  *pProblem = "cannot remove " + PathOf(strName) + ": " + strerror(errno);
  return false;
}

std::vector<std::string> CSweepDir::Names() const {
  std::vector<std::string> vNames;
  const int iCopy = openat(iFd, ".", FOLDER_FLAGS);
  DIR* pDir = iCopy >= 0 ? fdopendir(iCopy) : nullptr;
  if (pDir == nullptr) {
    if (iCopy >= 0) close(iCopy);
    return vNames;
  }
  while (const dirent* pEntry = readdir(pDir)) {
    if (strcmp(pEntry->d_name, ".") != 0 && strcmp(pEntry->d_name, "..") != 0) vNames.emplace_back(pEntry->d_name);
  }
  closedir(pDir);
  return vNames;
}

bool CSweepDir::IsEmpty() const { return Names().empty(); }
