#include "study/model/SettingText.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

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

std::string LowerCase(std::string strText) {
  for (char& c : strText) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return strText;
}

// Letters to insert, delete, change or swap with their neighbour to turn one text into the other
// (a swap is the commonest slip of typing: "Sede" is one from "Seed").
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}
