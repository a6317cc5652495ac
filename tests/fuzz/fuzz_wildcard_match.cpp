// Fuzz target: the wildcard match of include patterns. The input is a pattern, a zero byte and
// a text. The result is compared with a plain table-driven match built from the rules, and a
// pattern must always match its own text.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "config/General.h"

namespace {

bool SameLetter(char a, char b) {
  return toupper(static_cast<unsigned char>(a)) == toupper(static_cast<unsigned char>(b));
}

// Rows from the end of the pattern back to its start: vNext[j] tells whether the rest of the
// pattern after position i matches the text from j on. A '*' matches when the rest matches from
// j or from any later position, so its row is the suffix OR of the next row.
bool ReferenceMatch(const std::string& strPattern, const std::string& strText) {
  const size_t n = strText.size();
  std::vector<char> vNext(n + 1, 0);
  vNext[n] = 1;  // an empty pattern matches only the end of the text
  std::vector<char> vRow(n + 1, 0);
  for (size_t i = strPattern.size(); i-- > 0;) {
    const char c = strPattern[i];
    if (c == '*') {
      char bAny = 0;
      for (size_t j = n + 1; j-- > 0;) {
        bAny = static_cast<char>(bAny || vNext[j]);
        vRow[j] = bAny;
      }
    } else {
      vRow[n] = 0;
      for (size_t j = 0; j < n; ++j)
        vRow[j] = static_cast<char>(vNext[j + 1] && (c == '?' || SameLetter(c, strText[j])));
    }
    vNext.swap(vRow);
  }
  return vNext[0] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  size_t uUsed = 0;
  const std::string strPattern = morvex_fuzz::TextUpToZero(pData, uSize, &uUsed);
  size_t uRest = 0;
  const std::string strText = morvex_fuzz::TextUpToZero(pData + uUsed, uSize - uUsed, &uRest);

  const bool bMatch = patiMatch(strPattern.c_str(), strText.c_str());
  if (bMatch != ReferenceMatch(strPattern, strText)) {
    morvex_fuzz::Fail(std::string("patiMatch gave ") + (bMatch ? "true" : "false") + " for pattern \"" + strPattern +
                      "\" and text \"" + strText + "\"");
  }
  if (!patiMatch(strPattern.c_str(), strPattern.c_str())) morvex_fuzz::Fail("a pattern does not match itself");
  return 0;
}
