#include "sweep/SweepValues.h"

#include <cstdint>
#include <set>

#include "config/General.h"
#include "study/model/SettingText.h"

namespace {

// Splits at commas outside double quotes. Quoted items come back with their quotes, so the
// caller can tell "1..3" from 1..3; false when a quote is not closed.
bool SplitItems(const std::string& strText, std::vector<std::string>* pItems) {
  std::string strItem;
  bool bQuoted = false;
  for (char c : strText) {
    if (c == '"') bQuoted = !bQuoted;
    if (c == ',' && !bQuoted) {
      pItems->push_back(strItem);
      strItem.clear();
    } else {
      strItem += c;
    }
  }
  pItems->push_back(strItem);
  return !bQuoted;
}

// The text inside the quotes of a whole-quoted item; false when text follows the closing quote.
bool Unquote(const std::string& strItem, std::string* pValue) {
  pValue->clear();
  for (size_t i = 1; i < strItem.size(); ++i) {
    if (strItem[i] != '"') {
      *pValue += strItem[i];
    } else if (i + 1 < strItem.size() && strItem[i + 1] == '"') {
      *pValue += '"';
      ++i;
    } else {
      return i + 1 == strItem.size();
    }
  }
  return false;
}

// A range's ends, both within unsigned or both within signed 64 bits, as offsets that grow with
// the value (two's complement keeps the order of signed values under an added 2^63).
bool RangeEnds(const std::string& strFrom, const std::string& strTo, bool* pSigned, uint64_t* pFrom, uint64_t* pTo) {
  if (ParseUnsigned(strFrom, pFrom) && ParseUnsigned(strTo, pTo)) {
    *pSigned = false;
    return true;
  }
  int64_t i64From = 0, i64To = 0;
  if (!ParseSigned(strFrom, &i64From) || !ParseSigned(strTo, &i64To)) return false;
  *pSigned = true;
  *pFrom = static_cast<uint64_t>(i64From) ^ (1ULL << 63);
  *pTo = static_cast<uint64_t>(i64To) ^ (1ULL << 63);
  return true;
}

std::string RangeValue(bool bSigned, uint64_t u64Offset) {
  if (!bSigned) return std::to_string(u64Offset);
  return std::to_string(static_cast<int64_t>(u64Offset ^ (1ULL << 63)));
}

bool ExpandRange(const std::string& strItem, size_t uRoom, size_t uMaxValues, std::vector<std::string>* pValues,
                 std::string* pProblem) {
  const size_t uDots = strItem.find("..");
  std::string strFrom = strItem.substr(0, uDots), strTo = strItem.substr(uDots + 2);
  trim(strFrom);
  trim(strTo);
  bool bSigned = false;
  uint64_t u64From = 0, u64To = 0;
  if (!RangeEnds(strFrom, strTo, &bSigned, &u64From, &u64To)) {
    *pProblem = "\"" + strItem + "\" is not a range: write A..B with two whole numbers, or quote the value";
    return false;
  }
  if (u64To < u64From) {
    *pProblem = "the range " + strItem + " ends below its start";
    return false;
  }
  if (u64To - u64From >= uRoom) {
    *pProblem = "more than " + std::to_string(uMaxValues) + " values (the range " + strItem + ")";
    return false;
  }
  for (uint64_t u64 = u64From;; ++u64) {
    pValues->push_back(RangeValue(bSigned, u64));
    if (u64 == u64To) return true;
  }
}

// One trimmed item into its value or values.
bool AddItem(const std::string& strItem, size_t uMaxValues, std::vector<std::string>* pValues, std::string* pProblem) {
  if (!strItem.empty() && strItem[0] == '"') {
    std::string strValue;
    if (!Unquote(strItem, &strValue)) {
      *pProblem = "text follows the closing quote of " + strItem;
      return false;
    }
    trim(strValue);
    if (strValue.empty()) {
      *pProblem = "an empty value (\"\")";
      return false;
    }
    pValues->push_back(strValue);
    return true;
  }
  if (strItem.empty()) {
    *pProblem = "an empty value (two commas in a row, or a comma at an end)";
    return false;
  }
  if (strItem.find('"') != std::string::npos) {
    *pProblem = "a quote inside " + strItem + ": quote the whole value";
    return false;
  }
  if (strItem.find("..") != std::string::npos) {
    const size_t uRoom = uMaxValues > pValues->size() ? uMaxValues - pValues->size() : 0;
    return ExpandRange(strItem, uRoom, uMaxValues, pValues, pProblem);
  }
  pValues->push_back(strItem);
  return true;
}

}  // namespace

bool ParseValueList(const std::string& strText, size_t uMaxValues, std::vector<std::string>* pValues,
                    std::string* pProblem) {
  pValues->clear();
  std::string strAll = strText;
  trim(strAll);
  if (strAll.empty()) {
    *pProblem = "the list of values is empty";
    return false;
  }
  std::vector<std::string> vItems;
  if (!SplitItems(strAll, &vItems)) {
    *pProblem = "a quote is not closed";
    return false;
  }
  for (std::string& strItem : vItems) {
    trim(strItem);
    if (!AddItem(strItem, uMaxValues, pValues, pProblem)) return false;
    if (pValues->size() > uMaxValues) {
      *pProblem = "more than " + std::to_string(uMaxValues) + " values";
      return false;
    }
  }
  std::set<std::string> setSeen;
  for (const std::string& strValue : *pValues) {
    if (!setSeen.insert(strValue).second) {
      *pProblem = "the value " + strValue + " is listed twice";
      return false;
    }
  }
  return true;
}
