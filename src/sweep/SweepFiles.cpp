#include "sweep/SweepFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

bool ReadWholeFile(const std::string& strPath, std::string* pText) {
  if (!IsDirectory(strPath)) {
    std::ifstream in(strPath, std::ios::binary);
    if (in) {
      std::ostringstream content;
      content << in.rdbuf();
      *pText = content.str();
      return !in.bad();
    }
  }
  return false;
}

bool WriteFileAtomically(const std::string& strPath, const std::string& strText, std::string* pProblem) {
  const std::string strTemp = strPath + ".tmp";
  const int iFd = open(strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool bOk = iFd >= 0;
  for (size_t uDone = 0; bOk && uDone < strText.size();) {
    const ssize_t iWritten = write(iFd, strText.data() + uDone, strText.size() - uDone);
    if (iWritten < 0 && errno == EINTR) continue;
    bOk = iWritten > 0;
    if (bOk) uDone += static_cast<size_t>(iWritten);
  }
  const int iError = errno;
  if (iFd >= 0 && close(iFd) != 0) bOk = false;
  if (bOk && rename(strTemp.c_str(), strPath.c_str()) == 0) return true;
  *pProblem = "cannot write " + strPath + ": " + strerror(bOk ? errno : iError);
  unlink(strTemp.c_str());
  return false;
}

bool PathExists(const std::string& strPath) {
  struct stat info;
  return lstat(strPath.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& strPath) {
  struct stat info;
  return stat(strPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsEmptyDirectory(const std::string& strPath) {
  DIR* pDir = opendir(strPath.c_str());
  if (pDir == nullptr) return false;
  bool bEmpty = true;
  while (const dirent* pEntry = readdir(pDir)) {
    if (strcmp(pEntry->d_name, ".") != 0 && strcmp(pEntry->d_name, "..") != 0) {
      bEmpty = false;
      break;
    }
  }
  closedir(pDir);
  return bEmpty;
}

bool MakeDirectory(const std::string& strPath, std::string* pProblem) {
  if (mkdir(strPath.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectory(strPath))) return true;
  *pProblem = "cannot make the folder " + strPath + ": " + strerror(errno);
  return false;
}

std::string AbsolutePath(const std::string& strPath) {
  std::string strAbsolute = strPath;
  char szCwd[PATH_MAX];
  if ((strPath.empty() || strPath[0] != '/') && getcwd(szCwd, sizeof(szCwd)) != nullptr) {
    strAbsolute = std::string(szCwd) + "/" + strPath;
  }
  while (strAbsolute.size() > 1 && strAbsolute.back() == '/') strAbsolute.pop_back();
  return strAbsolute;
}

std::string DirName(const std::string& strPath) {
  const size_t uSlash = strPath.rfind('/');
  if (uSlash == std::string::npos) return ".";
  return uSlash == 0 ? "/" : strPath.substr(0, uSlash);
}

std::string ThisProgramPath() {
  char szPath[PATH_MAX];
  const ssize_t iLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
  if (iLength <= 0) return "";
  return std::string(szPath, static_cast<size_t>(iLength));
}

bool FindMorvex(std::string* pPath, std::string* pProblem) {
  const char* szFromEnvironment = getenv("MORVEX");
  const bool bFromEnvironment = szFromEnvironment != nullptr && *szFromEnvironment != '\0';
  const std::string strPath =
      bFromEnvironment ? AbsolutePath(szFromEnvironment) : DirName(ThisProgramPath()) + "/morvex";
  struct stat info;
  if (stat(strPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(strPath.c_str(), X_OK) == 0) {
    *pPath = strPath;
    return true;
  }
  *pProblem = "cannot find morvex: " + strPath +
              (PathExists(strPath) ? " is not an executable file" : " does not exist") +
              (bFromEnvironment ? " (named by MORVEX)" : " (set MORVEX to the path of the program)");
  return false;
}

std::string ShellQuote(const std::string& strText) {
  std::string strQuoted = "'";
  for (char c : strText) strQuoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return strQuoted + "'";
}
