// The settings a sweep may vary: every Section/Key of the register of settings, less those the
// register marks as set by each run of a sweep itself (where a run writes its files, that it runs
// without a window and saves nothing) or as changing the video alone. Pure functions over constant
// tables; any thread.
#pragma once

#include <string>

// True when strName ("Human/InfectionRate") may be swept; otherwise false and *pProblem says why
// in words for the user, naming the known keys of the section and the key meant when one is close.
bool CheckSweepKey(const std::string& strName, std::string* pProblem);
