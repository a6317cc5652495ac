// The value list of one key of a sweep's [Sweep] section, e.g. "20, 40, 80" or "1..20".
// Pure functions; any thread.
//
// Items are separated by commas and trimmed of blanks. An item "A..B" of two whole numbers
// (blanks around ".." allowed, A and B may be negative) stands for A, A+1, ..., B. An item in
// double quotes is taken as it is, commas and ".." included, with "" for a quote inside; this is
// how a value holding commas (City/Names) is given. Refused: an empty list or item, a range whose
// end is below its start, an item holding ".." that is no such range, a value listed twice, and
// more than uMaxValues values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

bool ParseValueList(const std::string& strText, size_t uMaxValues, std::vector<std::string>* pValues,
                    std::string* pProblem);
