// A sweep's values as its runs will read them, checked at planning: two values of a key that the
// run reads alike ("1" and "01" for Study/Seed, "on" and "1" for Study/Window, "0" and "2" for
// Country/CycleDuration, which falls back to 2) would make the same run twice, and a value the run
// would refuse is better refused before a single run starts. Numbers are compared by the value
// Morvex's reader of that key makes of them (the strict study readers, the property bag's
// accessors and their fallbacks for the world); text keys (City/Names) are compared as text.
// Pure functions; main thread of morvex-sweep.
#pragma once

#include <string>

#include "sweep/SweepPlan.h"

// What the value means to a run, as one text: equal texts make equal runs. A value the key's
// reader refuses means itself (the check of the runs refuses it).
std::string ValueMeaning(const std::string& strSection, const std::string& strKey, const std::string& strValue);

// False with *pProblem when two of the key's values mean the same.
bool CheckDistinctMeanings(const SSweepKey& key, std::string* pProblem);

// Reads a run's settings with the readers of study mode (the Study and Interventions sections, every
// other key against the register of settings, and the model made from them and the world's cycle
// and sickness lengths). False with *pProblem, the reader's own line: "Study/Seed +1: must be a
// whole number from 0 to 18446744073709551615".
bool CheckRunSettings(const SettingMap& mapRun, std::string* pProblem);
