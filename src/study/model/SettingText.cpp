#include "study/model/SettingText.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool ParseUnsigned(const std::string& strText, uint64_t* pValue) {
  if (strText.empty() || strText[0] < '0' || strText[0] > '9') return false;
  errno = 0;
  char* pEnd = nullptr;
  const unsigned long long ull = strtoull(strText.c_str(), &pEnd, 10);
  if (errno != 0 || *pEnd != '\0') return false;
  *pValue = ull;
  return true;
}

bool ParseSigned(const std::string& strText, int64_t* pValue) {
  if (strText.empty()) return false;
  errno = 0;
  char* pEnd = nullptr;
  const long long ll = strtoll(strText.c_str(), &pEnd, 10);
  if (errno != 0 || *pEnd != '\0' || pEnd == strText.c_str() || strText[0] == ' ') return false;
  *pValue = ll;
  return true;
}

bool ParseReal(const std::string& strText, double* pValue) {
  if (strText.empty() || strText[0] == ' ') return false;
  char* pEnd = nullptr;
  const double d = strtod(strText.c_str(), &pEnd);
  if (*pEnd != '\0' || pEnd == strText.c_str() || !std::isfinite(d)) return false;
  *pValue = d;
  return true;
}

bool ParseSwitch(const std::string& strText, bool* pValue) {
  if (strcasecmp(strText.c_str(), "on") == 0 || strText == "1") {
    *pValue = true;
    return true;
  }
  if (strcasecmp(strText.c_str(), "off") == 0 || strText == "0") {
    *pValue = false;
    return true;
  }
  return false;
}
