// The entry point's run sequence (the program's three globals are in Globals.cpp).
// Uses every other folder: config (settings), world (the country), threads (workers), view, and
// study for a study run.
#include "app/Morvex.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cmath>
#include <vector>

#include "app/CreateObjects.h"
#include "app/Initialize.h"
#include "frame/Helper.h"
#include "study/cli/StudyMain.h"
#include "study/model/StudySettings.h"
#include "threads/JoinThreads.h"
#include "threads/RunThreads.h"
#include "threads/Threads.h"
#include "view/PhysicalEngine.h"
#include "world/Country.h"

namespace {

// The kit's result of the last Start(); written by the view thread before it ends, read by main
// after joining it.
std::atomic<int> g_iViewResult{olc::OK};

// Steps 3 to 6: the screen of the rounded country size and the view's two vectors.
long SetUpView() {
  float fSize = 0.0f;
  long lResult = glb.PropertyBag.GetCountrySize(&fSize);
  if (lResult != ERR_NOERROR) return lResult;
  // A size that no int can hold (or not a number) is no screen size; 0 makes the kit refuse it
  // instead of converting out of range.
  const float fScreen = roundf(fSize);
  const int iScreen = std::isfinite(fScreen) && fabsf(fScreen) < 2.0e9f ? static_cast<int>(fScreen) : 0;
  if (visualField.Construct(iScreen, iScreen, 1, 1, false, false, false) != olc::OK) {
    return CREATE_VISUAL_CONSTRUCT_FAIL;
  }
  if (!visualField.SetHumanVector(country.GetHumanVectorPointer())) return SET_HUMAN_VECTOR;
  if (!visualField.SetCityVector(country.GetCityVectorPointer())) return SET_CITY_VECTOR;
  return ERR_NOERROR;
}

// Steps 2 to 4, after the settings were read.
long StartUp(std::vector<CMorvexThread*>* pThreads, std::vector<CMorvexThreadMoving*>* pMovingThreads) {
  long lResult = CreatePlayFieldObjects();
  if (lResult == ERR_NOERROR) lResult = SetUpView();
  if (lResult == ERR_NOERROR) lResult = CreateThreadsAndRun(pThreads, pMovingThreads);
  return lResult;
}

// After the joins: the records and their thread objects, so nothing is left at exit.
void FreeRunThreads(std::vector<CMorvexThread*>* pThreads, std::vector<CMorvexThreadMoving*>* pMovingThreads) {
  FreeThreadRecords(pThreads);
  FreeThreadRecords(pMovingThreads);
}

}  // namespace

void StartThread() { g_iViewResult.store(visualField.Start()); }

int MorvexMain(int argc, char** argv, char** envp) {
  const long lSettings = InitProgramVariables(argc, argv, envp);
  if (lSettings != ERR_NOERROR) return static_cast<int>(glb.Management.ErrorChecker(lSettings));
  // A Study section makes the run a study run: the normal run below is not touched.
  if (StudyModeRequested(glb.PropertyBag)) {
    UseOptionTextsAsWritten();
    return StudyMain();
  }

  std::vector<CMorvexThread*> vThreads;
  std::vector<CMorvexThreadMoving*> vMovingThreads;
  const long lResult = StartUp(&vThreads, &vMovingThreads);
  if (lResult != ERR_NOERROR) return static_cast<int>(glb.Management.ErrorChecker(lResult));

  boost::thread viewThread(StartThread);
  viewThread.join();

  WaitForAllThreads(vThreads);
  WaitForAllThreads(vMovingThreads);
  FreeRunThreads(&vThreads, &vMovingThreads);

  // A run that could not show its window at all is no success.
  if (g_iViewResult.load() != olc::OK) {
    return static_cast<int>(glb.Management.ErrorChecker(CREATE_VISUAL_CONSTRUCT_FAIL));
  }
  return 0;
}
