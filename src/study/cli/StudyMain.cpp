// A study run from its settings to its exit status: the settings read and checked, the study
// (CStudy) built from them, then run with or without a window; what fails is printed here, as
// the code's report line.
#include "study/cli/StudyMain.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "study/cli/StudyCpus.h"
#include "study/cli/StudyRun.h"
#include "study/cli/StudySignals.h"
#include "study/model/OpenMpCpus.h"
#include "study/run/Study.h"
#include "study/run/StudyDensity.h"
#include "study/video/StudyVideo.h"
#include "study/window/CountHistory.h"
#include "study/window/StudyControl.h"
#include "study/window/StudySnapshot.h"
#include "study/window/StudyView.h"

namespace {

// One line saying what is wrong, then the report line.
int Fail(long lCode, const std::string& strProblem) {
  if (!strProblem.empty()) printf("%s\n", strProblem.c_str());
  return static_cast<int>(glb.Management.ErrorChecker(lCode));
}

int Fail(const SStudyError& error) { return Fail(error.lCode, error.strProblem); }

std::vector<SCityRect> CityRects(const SStudyState& state) {
  std::vector<SCityRect> vRects;
  for (const SStudyCity& city : state.vCities) vRects.push_back({city.fX, city.fY, city.fSize});
  return vRects;
}

// The measures in force and since which cycle, for the window's panel.
std::string DescribeMeasures(unsigned uMeasures, void* pContext) {
  const CStudyEngine* pEngine = &static_cast<const CStudy*>(pContext)->Engine();
  std::string strText;
  for (int m = 0; m < MEASURE_COUNT; ++m) {
    if (!(uMeasures & (1u << m))) continue;
    strText += (strText.empty() ? "" : ", ") + std::string(MEASURE_WORDS[m]) + " (cycle " +
               std::to_string(pEngine->Measures().StartTick(m) / pEngine->Model().u64TicksPerCycle) + ")";
  }
  return strText;
}

// The window's side: Study/WindowSize, else the country size rounded (as in the normal run) up to
// WINDOW_DEFAULT_MAX; 0 when no screen can have it.
constexpr float WINDOW_DEFAULT_MAX = 1000.0f;
int ScreenOf(float fSize, uint64_t u64WindowSize) {
  if (u64WindowSize > 0) return static_cast<int>(u64WindowSize);
  const float fScreen = std::min(roundf(fSize), WINDOW_DEFAULT_MAX);
  return std::isfinite(fScreen) && fScreen >= 1.0f ? static_cast<int>(fScreen) : 0;
}

// What the command line runs: the study, opened, and what it shows it in.
struct SShown {
  CStudy* pStudy = nullptr;
  int iScreen = 0;                // the window's side in pixels
  CStudyVideo* pVideo = nullptr;  // null: no video
};

struct SOutcome {
  STUDYENDING eEnding = ENDING_LENGTH;
  SStudyError error;  // the first output that could not be written
  bool bWindowFailed = false;
};

// The study's last save, summary and chart, then the end of the video; the outputs given free
// once all are whole, and the readable summary printed.
void FinishRun(const SShown& shown, double dWallSeconds, SOutcome* pOutcome) {
  CStudy& study = *shown.pStudy;
  study.Finish(pOutcome->eEnding, dWallSeconds, &pOutcome->error);
  std::string strProblem;
  const long lResult = shown.pVideo != nullptr ? shown.pVideo->Finish(&strProblem) : ERR_NOERROR;
  if (pOutcome->error.lCode == ERR_NOERROR && lResult != ERR_NOERROR) pOutcome->error = {lResult, strProblem};
  // Every file is whole: another run may write them now, while a window still shows the last tick.
  study.ReleaseOutputs();
  printf("%s", study.SummaryText().c_str());
  fflush(stdout);
}

void RunHeadless(const SShown& shown, SOutcome* pOutcome) {
  CStudyControl control(shown.pStudy->Setup().settings.dSpeed);
  StopOnSignal(&control);
  SStudyRunParts parts;
  parts.pStudy = shown.pStudy;
  parts.pControl = &control;
  parts.bProgress = isatty(STDERR_FILENO) == 1;
  parts.pVideo = shown.pVideo;
  CStudyRun run(parts);
  pOutcome->eEnding = run.Run(&pOutcome->error.strProblem);
  FinishRun(shown, run.WallSeconds(), pOutcome);
  StopOnSignal(nullptr);
}

// The engine runs on its own thread while this one shows the window; a window closed early, its
// time passed or a signal stops the run at the end of the tick it is in (a signal also closes the
// window).
void RunInWindow(const SShown& shown, SOutcome* pOutcome) {
  const CStudy& study = *shown.pStudy;
  CStudyControl control(study.Setup().settings.dSpeed);
  StopOnSignal(&control);
  CStudySnapshot snapshot;
  CCountHistory history;
  SStudyViewSetup setup;
  setup.vCities = CityRects(study.State());
  setup.fCountrySize = study.CountrySize();
  setup.pSnapshot = &snapshot;
  setup.pHistory = &history;
  setup.pControl = &control;
  setup.u64Seed = study.Model().u64Seed;
  setup.u64TicksPerCycle = study.Model().u64TicksPerCycle;
  setup.lDurationSeconds = glb.PropertyBag.GetSimulationDuration();
  setup.ptStarted = glb.ptStartTime;
  setup.pDescribeMeasures = DescribeMeasures;
  setup.pMeasureContext = shown.pStudy;
  setup.bTesting = study.Setup().measures.bTesting;
  CStudyView view(setup);
  if (view.Construct(shown.iScreen, shown.iScreen, 1, 1, false, false, false) != olc::OK) {
    pOutcome->bWindowFailed = true;
    StopOnSignal(nullptr);
    return;
  }
  view.FitView();  // the engine's first frame is of the whole country
  SStudyRunParts parts;
  parts.pStudy = shown.pStudy;
  parts.pControl = &control;
  parts.pSnapshot = &snapshot;
  parts.pHistory = &history;
  parts.pVideo = shown.pVideo;
  std::thread engineThread([&] {
    CStudyRun run(parts);
    pOutcome->eEnding = run.Run(&pOutcome->error.strProblem);
    FinishRun(shown, run.WallSeconds(), pOutcome);
    control.MarkEnded();
  });
  pOutcome->bWindowFailed = view.Start() != olc::OK;
  control.RequestStop();
  engineThread.join();
  StopOnSignal(nullptr);
}

SStudyVideoSetup VideoSetup(CStudy* pStudy, int iScreen, const SCpuPlan& cpus) {
  const CStudy& study = *pStudy;
  SStudyVideoSetup setup;
  setup.video = study.Setup().settings.video;
  setup.vCities = CityRects(study.State());
  setup.fCountrySize = study.CountrySize();
  setup.u64Seed = study.Model().u64Seed;
  setup.u64TicksPerCycle = study.Model().u64TicksPerCycle;
  setup.iScreen = iScreen;
  setup.pDescribeMeasures = DescribeMeasures;
  setup.pMeasureContext = pStudy;
  setup.bTesting = study.Setup().measures.bTesting;
  setup.uDrawers = cpus.uVideoDrawers;
  setup.iEncoderThreads = cpus.iEncoderThreads;
  return setup;
}

// The exit status: a file that could not be written, then a window that failed, then a signal
// (also one that came while the last picture was shown, after the run had ended).
int ExitStatus(const SOutcome& outcome) {
  if (outcome.error.lCode != ERR_NOERROR) return Fail(outcome.error);
  if (outcome.bWindowFailed) return Fail(CREATE_VISUAL_CONSTRUCT_FAIL, "");
  if (StudySignal() != 0) return 128 + StudySignal();
  return 0;
}

// The settings, read and checked in the order their messages have always come: the sections,
// the video's encoder, the model, the threads. 0 or the exit status of a failure.
int ReadSetup(SStudySetup* pSetup) {
  SStudyError error;
  if (ReadStudySetup(glb.PropertyBag, pSetup, &error) != ERR_NOERROR) return Fail(error);
  if (!CStudyVideo::CanWrite(pSetup->settings.video, &error.strProblem)) {
    return Fail(STUDY_BAD_SETTING, error.strProblem);
  }
  if (MakeStudySetup(&glb.PropertyBag, pSetup, &error) != ERR_NOERROR) return Fail(error);
  const long lResult = ReadThreads(&pSetup->uThreads);
  return lResult == ERR_NOERROR ? 0 : Fail(lResult, "");
}

}  // namespace

int StudyMain() {
  // Before the CPUs are counted and any thread is made: the CPUs of the process, not of one place.
  UnpinThisThread();
  // Before any output file is made: a signal during the start only ends the run after its first
  // tick is recorded, so every file is either complete or not made at all.
  InstallStudySignalHandlers();
  SStudySetup setup;
  const int iFailure = ReadSetup(&setup);
  if (iFailure != 0) return iFailure;
  const SCpuPlan cpus = PlanCpus(setup);
  setup.bSaverPacks = cpus.bSaverPacks;
  CStudy study(glb.PropertyBag, setup);
  SStudyError error;
  if (study.Open(&error) != ERR_NOERROR) return Fail(error);
  const std::string strDense = DenseWorldWarning(study.State());
  if (!strDense.empty()) printf("%s\n", strDense.c_str());
  SShown shown;
  shown.pStudy = &study;
  shown.iScreen = ScreenOf(study.CountrySize(), setup.settings.u64WindowSize);
  // A video's frames are the window's picture, which needs a screen as much.
  const bool bVideo = !setup.settings.video.strPath.empty();
  if ((setup.settings.bWindow || bVideo) && shown.iScreen == 0) return Fail(CREATE_VISUAL_CONSTRUCT_FAIL, "");
  CStudyVideo video;
  if (bVideo) {
    const long lResult = video.Open(VideoSetup(&study, shown.iScreen, cpus), &error.strProblem);
    if (lResult != ERR_NOERROR) return Fail(lResult, error.strProblem);
    shown.pVideo = &video;
  }
  SOutcome outcome;
  if (setup.settings.bWindow) {
    RunInWindow(shown, &outcome);
  } else {
    RunHeadless(shown, &outcome);
  }
  return ExitStatus(outcome);
}
