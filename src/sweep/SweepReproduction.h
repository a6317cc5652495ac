// Reading a run's reproduction.csv for the gathering: its R cycle by cycle. A file that is missing
// or not as this Morvex writes it gives no R at all, so that a run of an older Morvex, or a file
// damaged since, leaves its R out rather than the whole gathering. Main thread of morvex-sweep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSweepDir;

// R per cycle, value c for cycle c, NaN for a cycle without infected humans or whose figure is not
// complete, and for the cycles before the file's first: a run branched from a state saved without
// the rows of its reproduction.csv begins at the first cycle its present left open. The cycles
// follow one another up to u64LastCycle at most, the last of the run's time series. False with
// *pWhy, in words for the user ("its reproduction.csv is damaged at line 7"), when the file cannot
// be read or its header, a cycle number or an R is not as expected.
bool ReadRunReproduction(const CSweepDir& run, uint64_t u64LastCycle, std::vector<double>* pR, std::string* pWhy);

// The same from the file's text, for a file read elsewhere.
bool ParseReproduction(const std::string& strText, uint64_t u64LastCycle, std::vector<double>* pR, std::string* pWhy);
