// Reading and writing the CSV files of a sweep: the plan's run list, the runs' summaries and time
// series, and the gathered results. Fields are quoted as CsvField (study/output/CsvFile.h) does; no
// field holds a line end. Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

using CsvRow = std::vector<std::string>;

// The fields of one line: commas split, a field in double quotes may hold commas, "" is a quote.
CsvRow SplitCsvLine(const std::string& strLine);
// The fields joined by commas, each quoted where needed.
std::string JoinCsvRow(const CsvRow& vFields);
// Every line of the text (a last line end or a CR before a line end are no part of a row).
std::vector<CsvRow> ParseCsvText(const std::string& strText);
// The index of a column by its header name, or -1.
int ColumnOf(const CsvRow& vHeader, const std::string& strName);
