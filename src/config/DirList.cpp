#include "config/DirList.h"

#include <dirent.h>

#include "config/General.h"

void GetFilteredDirList(const char* dir, const char* pattern, std::vector<std::string>* pList) {
  if (dir == nullptr || pattern == nullptr || pList == nullptr) return;
  DIR* pDir = opendir(dir);
  if (pDir == nullptr) return;
  // Only what the listing itself reports as a regular file: no stat of each entry, so links and
  // entries of unknown type are left out.
  for (const dirent* pEntry = readdir(pDir); pEntry != nullptr; pEntry = readdir(pDir)) {
    if (pEntry->d_type != DT_REG || pEntry->d_name[0] == '.') continue;
    if (patiMatch(pattern, pEntry->d_name)) pList->push_back(pEntry->d_name);
  }
  closedir(pDir);
}

std::string AppendSlash(const std::string& strDir) {
  const bool bBackslash = strDir.find('\\') != std::string::npos;
  const bool bSlash = strDir.find('/') != std::string::npos;
  const char cLast = strDir.empty() ? '\0' : strDir.back();
  char cSeparator = '\0';
  if (bBackslash && cLast != '\\') {
    cSeparator = '\\';
  } else if (bSlash && cLast != '/') {
    cSeparator = '/';
  } else if (!bBackslash && !bSlash) {
    cSeparator = '/';
  }
  if (cSeparator == '\0') return strDir;
  std::string strResult(strDir);
  rtrim(strResult);
  strResult += cSeparator;
  return strResult;
}
