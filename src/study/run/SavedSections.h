// The sections of a saved state (Study/LoadState) from its file, a section at a time: those a
// state holds, each checked against what its kind can hold for the world the state describes
// before any room is taken for it, so that no claim in a header (a damaged or hostile file) makes
// the start take more memory than a state of that world would. The humans' count is what the
// header of humans.state claims room for; the tick and the settings' size come from the small
// sections run and settings, read first. Sections of other tags are checked and passed over,
// never unpacked. What the sections hold is checked afterwards (LoadEngineSections,
// CStudyRecorder::ReadPast). Plain function; any thread.
#pragma once

#include <string>
#include <vector>

#include "study/state/StateFile.h"

class CPropertyBag;

// From a reader opened on the file: 0, or a code of the saved state's (STUDY_STATE_...) with
// *pProblem naming strName ("x.bin is damaged: section humans.flags claims 2147483648 bytes, more
// than it holds in this state (2008 at most)").
long ReadSavedSections(CStateReader* pReader, const std::string& strName, std::vector<SStateSection>* pSections,
                       std::string* pProblem);

// The settings section of the state at strPath, read alone ("[Section]\nKey value\n..."): 0, or
// a code of the saved state's (STUDY_STATE_...) with *pProblem naming strPath.
long ReadSavedSettings(const std::string& strPath, std::string* pSettings, std::string* pProblem);

// Whether this run's saves may replace what is at strPath (Study/SaveState): nothing, or a saved
// state of the world the bag builds (its settings section read, nothing more). Anything else (a
// file that is no saved state, one of another world, a symbolic link) is never written into or
// replaced: STUDY_FILE_CREATE with *pProblem ("run.state exists and is not a saved state of
// Morvex: it is not replaced (remove it or name another file)"). Main thread, before the run.
long CheckSaveTarget(const std::string& strPath, const CPropertyBag& bag, std::string* pProblem);
