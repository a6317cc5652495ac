#include "study/state/FilePath.h"

std::string FolderOf(const std::string& strPath) {
  const size_t uSlash = strPath.rfind('/');
  if (uSlash == std::string::npos) return ".";
  return uSlash == 0 ? "/" : strPath.substr(0, uSlash);
}
