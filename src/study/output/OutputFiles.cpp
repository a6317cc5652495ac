#include "study/output/OutputFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <tuple>

#include "frame/Management.h"
#include "study/state/FilePath.h"

namespace {

// What a name stands for: an existing file by its device and inode; a new name by its folder's
// device and inode and its last part.
struct SIdentity {
  unsigned long long ullDevice = 0, ullInode = 0;
  std::string strNewName;  // empty for an existing file
  bool operator==(const SIdentity& o) const {
    return std::tie(ullDevice, ullInode, strNewName) == std::tie(o.ullDevice, o.ullInode, o.strNewName);
  }
};

std::string LastPart(const std::string& strPath) {
  const size_t uSlash = strPath.rfind('/');
  return uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
}

bool IdentityOf(const std::string& strPath, SIdentity* pIdentity, std::string* pProblem) {
  struct stat info;
  if (stat(strPath.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      *pProblem = "cannot create " + strPath + ": " +
                  (S_ISDIR(info.st_mode) ? strerror(EISDIR) : "not a regular file (a device, a pipe or a socket)");
      return false;
    }
    *pIdentity = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino), ""};
    return true;
  }
  int iError = errno;
  const std::string strName = LastPart(strPath);
  struct stat folder;
  if (iError == ENOENT && !strName.empty() && strName != "." && strName != "..") {
    iError = stat(FolderOf(strPath).c_str(), &folder) != 0 ? errno : S_ISDIR(folder.st_mode) ? 0 : ENOTDIR;
  }
  if (iError != 0) {
    *pProblem = "cannot create " + strPath + ": " + strerror(iError);
    return false;
  }
  *pIdentity = {static_cast<unsigned long long>(folder.st_dev), static_cast<unsigned long long>(folder.st_ino),
                strName};
  return true;
}

}  // namespace

long CheckOutputFiles(const std::vector<std::string>& vPaths, std::string* pProblem) {
  std::vector<std::pair<SIdentity, const std::string*>> vSeen;
  for (const std::string& strPath : vPaths) {
    if (strPath.empty()) continue;
    SIdentity identity;
    if (!IdentityOf(strPath, &identity, pProblem)) return STUDY_FILE_CREATE;
    for (const auto& seen : vSeen) {
      if (seen.first == identity) {
        *pProblem = "one file named for two outputs: " + *seen.second + " and " + strPath;
        return STUDY_FILE_CREATE;
      }
    }
    vSeen.emplace_back(identity, &strPath);
  }
  return ERR_NOERROR;
}
