#include "study/model/AgeTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "study/model/SettingText.h"

// The tables as compiled in by cmake/EmbedText.cmake.
extern const unsigned char g_szTable_country_ages[];
extern const unsigned char g_szTable_household_size[];

namespace {

constexpr int TABLE_BANDS = 9;  // 0-9 ... 70-79, 80+

// The fields of one CSV line; a field in double quotes may hold commas.
std::vector<std::string> SplitCsvLine(const std::string& strLine) {
  std::vector<std::string> vFields(1);
  bool bQuoted = false;
  for (char c : strLine) {
    if (c == '"') {
      bQuoted = !bQuoted;
    } else if (c == ',' && !bQuoted) {
      vFields.emplace_back();
    } else if (c != '\r') {
      vFields.back() += c;
    }
  }
  return vFields;
}

std::vector<std::vector<std::string>> TableRows(const unsigned char* szTable) {
  std::vector<std::vector<std::string>> vRows;
  std::istringstream in(reinterpret_cast<const char*>(szTable));
  std::string strLine;
  std::getline(in, strLine);  // the header
  while (std::getline(in, strLine))
    if (!strLine.empty()) vRows.push_back(SplitCsvLine(strLine));
  return vRows;
}

// The 80+ go 80-89 and 90-99 by the fixed share.
void AddEightyPlus(double dCount, SAgePyramid* pPyramid) {
  for (int a = 80; a <= 89; ++a) pPyramid->aYears[a] += dCount * (1.0 - AGE_NINETY_SHARE) / 10.0;
  for (int a = 90; a <= AGE_OPEN_BAND_END; ++a) pPyramid->aYears[a] += dCount * AGE_NINETY_SHARE / 10.0;
}

void AddBand(int iFrom, int iTo, double dCount, SAgePyramid* pPyramid) {
  for (int a = iFrom; a <= iTo; ++a) pPyramid->aYears[a] += dCount / (iTo - iFrom + 1);
}

// Up to three names close to the one asked for: those that hold it (any case), then those a few
// edits away.
std::string CloseNames(const std::string& strAsked, const std::vector<std::vector<std::string>>& vRows) {
  const std::string strLower = LowerCase(strAsked);
  std::vector<std::pair<size_t, std::string>> vClose;
  for (const auto& vRow : vRows) {
    const std::string strName = LowerCase(vRow[0]);
    const size_t uDistance = strName.find(strLower) != std::string::npos ? 0 : EditDistance(strLower, strName);
    if (uDistance <= std::max<size_t>(3, strLower.size() / 3)) vClose.emplace_back(uDistance, vRow[0]);
  }
  std::stable_sort(vClose.begin(), vClose.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string strNames;
  for (size_t i = 0; i < vClose.size() && i < 3; ++i) strNames += (i ? "\", \"" : "\"") + vClose[i].second;
  return strNames.empty() ? "" : "; did you mean " + strNames + "\"?";
}

// Countries the household table names otherwise than the age table.
const char* HouseholdName(const std::string& strCountry) {
  static const std::pair<const char*, const char*> aNames[] = {
      {"China, Hong Kong Special Administrative Region", "China, Hong Kong SAR"},
      {"China, Macao Special Administrative Region", "China, Macao SAR"},
      {"C\xC3\xB4te d\xE2\x80\x99Ivoire", "C\xC3\xB4te d'Ivoire"},
      {"Democratic People's Republic of Korea", "Dem. People's Rep. of Korea"},
      {"Democratic Republic of the Congo", "Dem. Republic of the Congo"},
      {"Eswatini", "Swaziland"},
      {"Lao People's Democratic Republic", "Lao People's Dem. Republic"},
      {"United Kingdom of Great Britain and Northern Ireland", "United Kingdom"},
  };
  for (const auto& name : aNames)
    if (strCountry == name.first) return name.second;
  return strCountry.c_str();
}

// A whole number of years 0 .. AGE_MAX, all of the text.
bool ReadYear(const std::string& strText, int* pYear) {
  if (strText.empty() || strText.size() > 3) return false;
  for (char c : strText)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *pYear = std::stoi(strText);
  return *pYear <= AGE_MAX;
}

bool ReadCount(const std::string& strText, double* pCount) {
  if (strText.empty() || std::isspace(static_cast<unsigned char>(strText[0]))) return false;
  return ParseReal(strText, pCount) && *pCount >= 0.0;
}

std::string Trimmed(const std::string& str) {
  const size_t uFirst = str.find_first_not_of(" \t\r");
  if (uFirst == std::string::npos) return "";
  return str.substr(uFirst, str.find_last_not_of(" \t\r") - uFirst + 1);
}

}  // namespace

double SAgePyramid::Total() const { return Between(0, AGE_MAX); }

double SAgePyramid::Between(int iFrom, int iTo) const {
  double dSum = 0.0;
  for (int a = std::max(0, iFrom); a <= std::min(AGE_MAX, iTo); ++a) dSum += aYears[a];
  return dSum;
}

bool FindCountryAges(const std::string& strCountry, SAgePyramid* pPyramid, std::string* pProblem) {
  const auto vRows = TableRows(g_szTable_country_ages);
  for (const auto& vRow : vRows) {
    if (vRow[0] != strCountry || vRow.size() != TABLE_BANDS + 1) continue;
    *pPyramid = SAgePyramid();
    for (int b = 0; b < TABLE_BANDS - 1; ++b) AddBand(10 * b, 10 * b + 9, std::atof(vRow[b + 1].c_str()), pPyramid);
    AddEightyPlus(std::atof(vRow[TABLE_BANDS].c_str()), pPyramid);
    return true;
  }
  *pProblem = "no country \"" + strCountry + "\" in the table of ages" + CloseNames(strCountry, vRows);
  return false;
}

bool FindHouseholdSize(const std::string& strCountry, double* pMean) {
  const std::string strName = HouseholdName(strCountry);
  for (const auto& vRow : TableRows(g_szTable_household_size)) {
    if (vRow.size() == 2 && vRow[0] == strName) {
      *pMean = std::atof(vRow[1].c_str());
      return true;
    }
  }
  return false;
}

bool ParseAgesCsv(const std::string& strText, const std::string& strName, SAgePyramid* pPyramid,
                  std::string* pProblem) {
  std::istringstream in(strText);
  std::string strLine;
  size_t uLine = 0;
  const auto Fault = [&](size_t uColumn, const std::string& strWhat) {
    *pProblem =
        strName + ":" + std::to_string(uLine) + (uColumn ? ", column " + std::to_string(uColumn) : "") + ": " + strWhat;
    return false;
  };
  SAgePyramid pyramid;
  int iNext = 0;  // the first year the next band must begin with
  bool bOpen = false, bHeader = false;
  while (std::getline(in, strLine)) {
    ++uLine;
    if (Trimmed(strLine).empty()) continue;
    const std::vector<std::string> vFields = SplitCsvLine(strLine);
    if (!bHeader) {
      if (vFields.size() != 2 || Trimmed(vFields[0]) != "age" || Trimmed(vFields[1]) != "count")
        return Fault(0, "the header must be \"age,count\"");
      bHeader = true;
      continue;
    }
    if (vFields.size() != 2)
      return Fault(0, "a row is a band and a count, found " + std::to_string(vFields.size()) + " fields");
    if (bOpen) return Fault(1, "no band can follow an open band (80+, 90+)");
    const std::string strBand = Trimmed(vFields[0]);
    int iFrom = 0, iTo = 0;
    const size_t uDash = strBand.find('-');
    if (strBand == "80+" || strBand == "90+") {
      iFrom = strBand == "80+" ? 80 : 90;
      iTo = AGE_OPEN_BAND_END;
      bOpen = true;
    } else if (uDash == std::string::npos || !ReadYear(strBand.substr(0, uDash), &iFrom) ||
               !ReadYear(strBand.substr(uDash + 1), &iTo) || iTo < iFrom) {
      return Fault(1, "\"" + strBand + "\" is not a band: A-B in whole years, A <= B <= " + std::to_string(AGE_MAX) +
                          ", or 80+ or 90+ last");
    }
    if (iFrom != iNext) return Fault(1, "band \"" + strBand + "\" must begin at " + std::to_string(iNext));
    double dCount = 0.0;
    if (!ReadCount(Trimmed(vFields[1]), &dCount))
      return Fault(2, "\"" + Trimmed(vFields[1]) + "\" is not a count (a number, 0 or more)");
    if (strBand == "80+")
      AddEightyPlus(dCount, &pyramid);
    else
      AddBand(iFrom, iTo, dCount, &pyramid);
    iNext = iTo + 1;
  }
  if (!bHeader) return Fault(0, "empty; a header \"age,count\" and bands are needed");
  if (iNext == 0) return Fault(0, "no bands");
  if (!(pyramid.Total() > 0.0)) return Fault(0, "every count is 0");
  *pPyramid = pyramid;
  return true;
}

bool ReadAgesCsv(const std::string& strPath, SAgePyramid* pPyramid, std::string* pProblem) {
  std::ifstream in(strPath, std::ios::binary);
  if (!in) {
    *pProblem = strPath + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseAgesCsv(text.str(), strPath, pPyramid, pProblem);
}
