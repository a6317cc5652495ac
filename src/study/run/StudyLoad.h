// The loader of a saved state (Study/LoadState): the file read a section at a time and checked
// whole (its format, the engine's sections, its world against the settings, the past of the
// files) before a study makes any file.
// Main thread (the study's), before the run.
#pragma once

#include <string>

#include "study/model/StudyEngine.h"
#include "study/model/StudyState.h"
#include "study/output/StudyRecorder.h"

class CPropertyBag;

// The state, where the engine goes on from and the past of the files, from strPath, whose world
// must be the one the bag's settings build. 0 or a code of the saved state's (STUDY_STATE_...)
// with *pProblem.
long LoadStudyState(const std::string& strPath, const CPropertyBag& bag, SStudyState* pState, SEngineResume* pResume,
                    SRecorderPast* pPast, std::string* pProblem);
