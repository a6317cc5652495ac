// The saved states a sweep's runs go on from (Study/LoadState, "presents"): each is checked once
// when the sweep is planned, as a run would take it, and its bytes are hashed, so that a sweep
// continued in its OUTDIR goes on from the very state it began from. Plain functions; main thread
// of morvex-sweep.
#pragma once

#include <string>

#include "sweep/SweepPlan.h"

// Checks the state at strPath as a run's start reads the file (not there or not a regular file:
// 234; not a saved state: 235; another version: 236; cut short: 237; bytes not those written:
// 238; the magic and version before the rest is read) and hashes its bytes (FNV-1a, 64 bits,
// over the file read in pieces). True with *pPrint ("<size> <16 hex digits>") and *pSettings, the
// settings the state was saved with; false with *pProblem, the run's own line and the code every
// run would end with.
bool CheckPresent(const std::string& strPath, std::string* pPrint, std::string* pSettings, std::string* pProblem);
// The same print, the file checked only as far as its magic and version: before a run starts.
bool HashPresent(const std::string& strPath, std::string* pPrint, std::string* pProblem);

// Whether a run of these settings can go on from the state saved with strSaved: the settings that
// build the world are those of the state. False with *pProblem, the run's line (it would end with
// STUDY_STATE_WORLD).
bool CheckPresentWorld(const std::string& strPath, const std::string& strSaved, const SettingMap& mapRun,
                       std::string* pProblem);
