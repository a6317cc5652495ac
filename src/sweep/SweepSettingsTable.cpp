#include "sweep/SweepSettingsTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "study/output/CsvFile.h"
#include "study/output/StudySummary.h"
#include "sweep/SweepStatistics.h"

namespace {

double ParseFigure(const std::string& strField) {
  if (strField.empty()) return std::nan("");
  char* pEnd = nullptr;
  const double dValue = strtod(strField.c_str(), &pEnd);
  return pEnd == strField.c_str() + strField.size() ? dValue : std::nan("");
}

}  // namespace

std::vector<double> RunFigures(const CsvRow& vSummary) {
  static const CsvRow vHeader = SplitCsvLine(SUMMARY_HEADER);
  std::vector<double> vFigures;
  for (const char* szName : SETTING_FIGURES) {
    const int iColumn = ColumnOf(vHeader, szName);
    const bool bThere = iColumn >= 0 && static_cast<size_t>(iColumn) < vSummary.size();
    vFigures.push_back(bThere ? ParseFigure(vSummary[static_cast<size_t>(iColumn)]) : std::nan(""));
  }
  return vFigures;
}

std::string SettingsHeader(const std::vector<std::string>& vKeyNames) {
  CsvRow vHeader = vKeyNames;
  vHeader.push_back("runs");
  for (const char* szName : SETTING_FIGURES) {
    for (const char* szColumn : {"_median", "_p5", "_p95"}) vHeader.push_back(std::string(szName) + szColumn);
  }
  return JoinCsvRow(vHeader) + "\n";
}

std::string SettingsRow(const std::vector<std::string>& vValues, const std::vector<std::vector<double>>& vRunFigures) {
  std::string strRow;
  for (const std::string& strValue : vValues) strRow += CsvField(strValue) + ",";
  strRow += std::to_string(vRunFigures.size());
  std::vector<double> vValuesOfFigure;
  for (size_t f = 0; f < SETTING_FIGURE_COUNT; ++f) {
    vValuesOfFigure.clear();
    for (const std::vector<double>& vFigures : vRunFigures) {
      vValuesOfFigure.push_back(f < vFigures.size() ? vFigures[f] : std::nan(""));
    }
    const SQuantiles quantiles = QuantilesOf(vValuesOfFigure);
    strRow += "," + FormatFigure(quantiles.dMedian) + "," + FormatFigure(quantiles.dLow) + "," +
              FormatFigure(quantiles.dHigh);
  }
  return strRow + "\n";
}

std::string FormatFigure(double dValue) {
  if (!std::isfinite(dValue)) return "";
  char szValue[400];  // room for the largest double written out whole
  snprintf(szValue, sizeof(szValue), "%.4f", dValue);
  std::string strValue = szValue;
  while (strValue.back() == '0') strValue.pop_back();
  if (strValue.back() == '.') strValue.pop_back();
  return strValue == "-0" ? "0" : strValue;
}
