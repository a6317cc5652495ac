// Directory listing for includes. Not built yet: stands empty so the program links.
#include "config/DirList.h"

void GetFilteredDirList(const char* dir, const char* pattern, std::vector<std::string>* pList) {
  (void)dir;
  (void)pattern;
  (void)pList;
}

std::string AppendSlash(const std::string& strDir) { return strDir; }
