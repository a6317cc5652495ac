#include "study/run/StudyLoad.h"

#include <vector>

#include "frame/Management.h"
#include "study/run/SavedSections.h"
#include "study/state/StateFile.h"
#include "study/state/StudyCheckpoint.h"

long LoadStudyState(const std::string& strPath, const CPropertyBag& bag, SStudyState* pState, SEngineResume* pResume,
                    SRecorderPast* pPast, std::string* pProblem) {
  std::vector<SStateSection> vSections;
  {
    // Read a section at a time: a file that is no state (a video named by mistake) is refused
    // after its first bytes, however large.
    CStateReader reader(strPath);
    long lResult = reader.Open(strPath, pProblem);
    if (lResult == ERR_NOERROR) lResult = ReadSavedSections(&reader, strPath, &vSections, pProblem);
    if (lResult != ERR_NOERROR) return lResult;
  }
  std::string strSaved;
  long lResult = LoadEngineSections(vSections, strPath, pState, pResume, &strSaved, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  const std::string strDifference = FirstWorldDifference(strSaved, bag);
  if (!strDifference.empty()) {
    *pProblem = strPath + " holds another world: " + strDifference;
    return STUDY_STATE_WORLD;
  }
  return CStudyRecorder::ReadPast(vSections, strPath, *pState, pPast, pProblem);
}
