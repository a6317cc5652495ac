// The saved states a sweep's runs go on from (Study/LoadState, "presents"): each is checked once
// when the sweep is planned, as a run would take it, and its bytes are hashed, so that a sweep
// continued in its OUTDIR goes on from the very state it began from. Plain functions; main thread
// of morvex-sweep.
#pragma once

#include <string>

// Checks the state at strPath as a run's start would (not there or not a regular file: 234; not a
// saved state: 235; another version: 236; cut inside its first bytes: 237) and hashes its bytes
// (FNV-1a, 64 bits, over the file read in pieces). True with *pPrint ("<size> <16 hex digits>");
// false with *pProblem, the run's own line and the code every run would end with.
bool CheckPresent(const std::string& strPath, std::string* pPrint, std::string* pProblem);
