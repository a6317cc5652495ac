// The settings a sweep may vary: every Section/Key that Morvex knows, less those the sweep sets in
// each run itself (where a run writes its files, and that it runs without a window).
// The settings are those of the register of settings. Pure functions over constant tables; any
// thread.
#pragma once

#include <string>

// True when strName ("Human/InfectionRate") may be swept; otherwise false and *pProblem says why
// in words for the user, naming the known keys of the section and the key meant when one is close.
bool CheckSweepKey(const std::string& strName, std::string* pProblem);
