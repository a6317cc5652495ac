#include "sweep/SweepFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "study/state/FilePath.h"

bool PathExists(const std::string& strPath) {
  struct stat info;
  return lstat(strPath.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& strPath) {
  struct stat info;
  return stat(strPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& strPath) {
  struct stat info;
  return stat(strPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(strPath.c_str(), R_OK) == 0;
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
      bFromEnvironment ? AbsolutePath(szFromEnvironment) : FolderOf(ThisProgramPath()) + "/morvex";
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

bool HoldsLineEnd(const std::string& strText) { return strText.find_first_of("\r\n") != std::string::npos; }

uint64_t HashBytes(const char* pBytes, size_t uSize, uint64_t u64Hash) {
  for (size_t i = 0; i < uSize; ++i) {
    u64Hash ^= static_cast<unsigned char>(pBytes[i]);
    u64Hash *= 1099511628211ULL;
  }
  return u64Hash;
}

std::string HashText(uint64_t u64Hash) {
  char szHash[32];
  snprintf(szHash, sizeof(szHash), "%016" PRIx64, u64Hash);
  return szHash;
}

std::string ShellQuote(const std::string& strText) {
  std::string strQuoted = "'";
  for (char c : strText) strQuoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return strQuoted + "'";
}
