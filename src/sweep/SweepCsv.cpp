#include "sweep/SweepCsv.h"

#include "study/output/CsvFile.h"

CsvRow SplitCsvLine(const std::string& strLine) {
  CsvRow vFields(1);
  bool bQuoted = false;
  for (size_t i = 0; i < strLine.size(); ++i) {
    const char c = strLine[i];
    if (bQuoted && c == '"' && i + 1 < strLine.size() && strLine[i + 1] == '"') {
      vFields.back() += '"';
      ++i;
    } else if (c == '"') {
      bQuoted = !bQuoted;
    } else if (c == ',' && !bQuoted) {
      vFields.emplace_back();
    } else {
      vFields.back() += c;
    }
  }
  return vFields;
}

std::string JoinCsvRow(const CsvRow& vFields) {
  std::string strLine;
  for (size_t i = 0; i < vFields.size(); ++i) strLine += (i > 0 ? "," : "") + CsvField(vFields[i]);
  return strLine;
}

std::vector<CsvRow> ParseCsvText(const std::string& strText) {
  std::vector<CsvRow> vRows;
  size_t uStart = 0;
  while (uStart < strText.size()) {
    size_t uEnd = strText.find('\n', uStart);
    if (uEnd == std::string::npos) uEnd = strText.size();
    size_t uLineEnd = uEnd;
    if (uLineEnd > uStart && strText[uLineEnd - 1] == '\r') --uLineEnd;
    vRows.push_back(SplitCsvLine(strText.substr(uStart, uLineEnd - uStart)));
    uStart = uEnd + 1;
  }
  return vRows;
}

int ColumnOf(const CsvRow& vHeader, const std::string& strName) {
  for (size_t i = 0; i < vHeader.size(); ++i) {
    if (vHeader[i] == strName) return static_cast<int>(i);
  }
  return -1;
}
