#include "study/output/NumberText.h"

std::string GroupThousands(const std::string& strDigits) {
  std::string strOut;
  for (size_t i = 0; i < strDigits.size(); ++i) {
    if (i > 0 && (strDigits.size() - i) % 3 == 0) strOut += ',';
    strOut += strDigits[i];
  }
  return strOut;
}

std::string Thousands(uint64_t u64) { return GroupThousands(std::to_string(u64)); }
