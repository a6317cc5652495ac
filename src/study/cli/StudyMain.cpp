// A study run from its settings to its exit status: every section is checked (the Study and
// Interventions sections by their readers, the others against the register of settings) and the
// output files made before anything is built, then the world is built from the seed, copied into
// the study state, and run with or without a window.
#include "study/cli/StudyMain.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "study/cli/StudyRun.h"
#include "study/cli/StudySignals.h"
#include "study/model/Measures.h"
#include "study/model/OpenMpCpus.h"
#include "study/model/SettingRegister.h"
#include "study/model/StudyEngine.h"
#include "study/model/StudyRandom.h"
#include "study/model/StudySettings.h"
#include "study/model/StudyWorld.h"
#include "study/output/AtomicFile.h"
#include "study/output/OutputFiles.h"
#include "study/output/StudyRecorder.h"
#include "study/run/SavedSections.h"
#include "study/run/StudyDensity.h"
#include "study/run/StudySaver.h"
#include "study/state/StateFile.h"
#include "study/state/StudyCheckpoint.h"
#include "study/video/StudyVideo.h"
#include "study/window/CountHistory.h"
#include "study/window/StudyControl.h"
#include "study/window/StudySnapshot.h"
#include "study/window/StudyView.h"
#include "threads/RunThreads.h"
#include "world/Country.h"

namespace {

// One line saying what is wrong, then the report line.
int Fail(long lCode, const std::string& strProblem) {
  if (!strProblem.empty()) printf("%s\n", strProblem.c_str());
  return static_cast<int>(glb.Management.ErrorChecker(lCode));
}

uint64_t SeedFromDevice() {
  std::random_device device;
  const uint64_t u64High = device();
  return (u64High << 32) | device();
}

// The CPUs this process may run on (a Slurm task or taskset may allow fewer than the machine has).
unsigned UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
}

// Parallel/ThreadBase, but never more threads than CPUs: a tick waits for its slowest thread, and
// a thread that shares a CPU with another makes every tick wait.
long ReadThreads(unsigned* pThreads) {
  size_t sizeThreadBase = 0;
  const long lResult = glb.PropertyBag.GetThreadBase(&sizeThreadBase);
  if (lResult != ERR_NOERROR) return lResult;
  sizeThreadBase = LimitThreadBase(sizeThreadBase);
  *pThreads = sizeThreadBase > 1 ? static_cast<unsigned>(sizeThreadBase) : 1u;
  const unsigned uCpus = UsableCpus();
  if (*pThreads > uCpus) {
    printf("Parallel/ThreadBase %u is more than the %u CPU%s this process may use: %u study thread%s used\n", *pThreads,
           uCpus, uCpus == 1 ? "" : "s", uCpus, uCpus == 1 ? " is" : "s are");
    *pThreads = uCpus;
  }
  return ERR_NOERROR;
}

// The cities as the normal run lays them out, then the humans straight into the study's arrays.
long BuildWorld(uint64_t u64Seed, float* pCountrySize, SStudyState* pState, std::string* pProblem) {
  long lResult = country.SetCities();
  if (lResult == ERR_NOERROR) lResult = glb.PropertyBag.GetCountrySize(pCountrySize);
  if (lResult != ERR_NOERROR) return lResult;
  return BuildStudyWorld(&country, &glb.PropertyBag, DrawBits(u64Seed, 0, 0, 0, DRAW_WORLD), *pCountrySize, pState,
                         pProblem);
}

std::vector<SCityRect> CityRects(const SStudyState& state) {
  std::vector<SCityRect> vRects;
  for (const SStudyCity& city : state.vCities) vRects.push_back({city.fX, city.fY, city.fSize});
  return vRects;
}

// "100,000 humans in 9 cities · seed 1 · infection 2 % · death 0.1 % per tick · sick 3 cycles";
// pLoaded: the state the run went on from, if any.
std::string ChartTitle(const SStudySummary& summary, const SStudyModel& model, const SEngineResume* pLoaded) {
  SChartSeeds seeds;
  seeds.u64Seed = model.u64Seed;
  if (pLoaded != nullptr) seeds = {model.u64Seed, true, pLoaded->u64Tick, pLoaded->u64SavedSeed};
  char sz[320];
  snprintf(sz, sizeof(sz),
           "%s humans in %s cities \xC2\xB7 %s \xC2\xB7 infection %g %% \xC2\xB7 death %g %% per tick "
           "\xC2\xB7 sick %llu cycles",
           Thousands(summary.u64Humans).c_str(), Thousands(summary.u64Cities).c_str(), ChartSeedText(seeds).c_str(),
           model.fInfectionRate, model.fDeathRate,
           static_cast<unsigned long long>(model.u64SickTicks / model.u64TicksPerCycle));
  return sz;
}

// The measures in force and since which cycle, for the window's panel.
std::string DescribeMeasures(unsigned uMeasures, void* pContext) {
  const CStudyEngine* pEngine = static_cast<const CStudyEngine*>(pContext);
  std::string strText;
  for (int m = 0; m < MEASURE_COUNT; ++m) {
    if (!(uMeasures & (1u << m))) continue;
    strText += (strText.empty() ? "" : ", ") + std::string(MEASURE_WORDS[m]) + " (cycle " +
               std::to_string(pEngine->Measures().StartTick(m) / pEngine->Model().u64TicksPerCycle) + ")";
  }
  return strText;
}

struct SPrepared {
  SStudySettings settings;
  SMeasureSettings measures;
  SStudyModel model;
  unsigned uThreads = 1;
  float fCountrySize = 0.0f;
  int iScreen = 0;              // the window's side in pixels
  std::string strSettingsText;  // what a save keeps of the settings
  bool bLoaded = false;         // the run goes on from Study/LoadState
  SEngineResume resume;
  SRecorderPast past;
};

// How a run shares the CPUs it may use beyond the ticks' threads and the window's.
struct SCpuPlan {
  // The threads drawing a video's frames: drawing a frame takes longer than a tick, so where CPUs
  // are free, several draw in turn (up to four, a third of those free: the encoder needs its
  // share); else one.
  unsigned uVideoDrawers = 0;
  // The encoder's threads beside the drawers: more than there are CPUs for keeps the ticks'
  // threads waiting for a CPU, and each tick waits for its slowest thread. Few CPUs free (0): the
  // encoder's own choice.
  int iEncoderThreads = 0;
  // A CPU is left beside all of those for a save's packing, which then never holds up a tick.
  bool bSaverPacks = false;
};

SCpuPlan PlanCpus(const SPrepared& prepared) {
  const unsigned uBusy = prepared.uThreads + (prepared.settings.bWindow ? 1u : 0u);
  const unsigned uCpus = UsableCpus();
  const unsigned uFree = uCpus > uBusy ? uCpus - uBusy : 0u;
  SCpuPlan plan;
  unsigned uVideo = 0;
  if (!prepared.settings.video.strPath.empty()) {
    plan.uVideoDrawers = std::min(4u, std::max(1u, uFree / 3));
    const unsigned uBeside = plan.uVideoDrawers + 1;  // the drawers and the writer's thread
    plan.iEncoderThreads = uFree >= uBeside + 2 ? static_cast<int>(std::min(4u, uFree - uBeside)) : 0;
    uVideo = uBeside + static_cast<unsigned>(plan.iEncoderThreads);
  }
  plan.bSaverPacks = uFree > uVideo;
  return plan;
}

// Study/LoadState: the state, where the engine goes on from, the past of the files; checked whole
// before any file is made. 0 or a code of the saved state's (STUDY_STATE_...) with *pProblem.
long LoadSavedState(SPrepared* p, SStudyState* pState, std::string* pProblem) {
  const std::string& strPath = p->settings.strLoadState;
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
  long lResult = LoadEngineSections(vSections, strPath, pState, &p->resume, &strSaved, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  const std::string strDifference = FirstWorldDifference(strSaved, glb.PropertyBag);
  if (!strDifference.empty()) {
    *pProblem = strPath + " holds another world: " + strDifference;
    return STUDY_STATE_WORLD;
  }
  lResult = CStudyRecorder::ReadPast(vSections, strPath, *pState, &p->past, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  p->bLoaded = true;
  p->fCountrySize = pState->fCountrySize;
  return ERR_NOERROR;
}

// The window's side: Study/WindowSize, else the country size rounded (as in the normal run) up to
// WINDOW_DEFAULT_MAX; 0 when no screen can have it.
constexpr float WINDOW_DEFAULT_MAX = 1000.0f;
int ScreenOf(float fSize, uint64_t u64WindowSize) {
  if (u64WindowSize > 0) return static_cast<int>(u64WindowSize);
  const float fScreen = std::min(roundf(fSize), WINDOW_DEFAULT_MAX);
  return std::isfinite(fScreen) && fScreen >= 1.0f ? static_cast<int>(fScreen) : 0;
}

// Everything that is checked and made before the run; 0 or the exit status of a failure.
int Prepare(SPrepared* p, CStudyRecorder* pRecorder, SStudyState* pState) {
  std::string strProblem;
  long lResult = ReadStudySettings(glb.PropertyBag, &p->settings, &strProblem);
  if (lResult == ERR_NOERROR) lResult = ReadMeasureSettings(glb.PropertyBag, &p->measures, &strProblem);
  if (lResult == ERR_NOERROR) lResult = CheckWorldSettings(glb.PropertyBag, &strProblem);
  if (lResult != ERR_NOERROR) return Fail(lResult, strProblem);
  if (!CStudyVideo::CanWrite(p->settings.video, &strProblem)) return Fail(STUDY_BAD_SETTING, strProblem);
  if (!p->settings.bSeedGiven) p->settings.u64Seed = SeedFromDevice();
  lResult = MakeStudyModel(&glb.PropertyBag, p->settings, &p->model, &strProblem);
  if (lResult != ERR_NOERROR) return Fail(lResult, strProblem);
  lResult = ReadThreads(&p->uThreads);
  if (lResult != ERR_NOERROR) return Fail(lResult, "");
  p->strSettingsText = SettingsText(glb.PropertyBag);
  if (!p->settings.strLoadState.empty()) {
    lResult = LoadSavedState(p, pState, &strProblem);
    if (lResult != ERR_NOERROR) return Fail(lResult, strProblem);
  }
  const SRecorderFiles files{p->settings.strTimeSeries, p->settings.strCitySeries, p->settings.strSummary,
                             p->settings.strChart,      p->settings.strInfections, p->settings.strReproduction,
                             p->settings.video.strPath, p->measures.bTesting,      !p->settings.strSaveState.empty(),
                             p->settings.strSaveState};
  // The save is an output too: checked with the others before any is made.
  lResult = CheckOutputFiles({files.strTimeSeries, files.strCitySeries, files.strSummary, files.strChart,
                              files.strInfections, files.strReproduction, files.strVideo, p->settings.strSaveState},
                             &strProblem);
  std::string strWhy;
  if (lResult == ERR_NOERROR && !p->settings.strSaveState.empty() &&
      !CAtomicFile::CanCreate(p->settings.strSaveState, &strWhy)) {
    strProblem = "cannot create " + p->settings.strSaveState + ": " + strWhy;
    lResult = STUDY_FILE_CREATE;
  }
  // The saves replace only a saved state of this world: a file of the user's is never written into.
  if (lResult == ERR_NOERROR && !p->settings.strSaveState.empty()) {
    lResult = CheckSaveTarget(p->settings.strSaveState, glb.PropertyBag, &strProblem);
  }
  // Another run writing any of them: refused before this one touches a file.
  if (lResult == ERR_NOERROR) {
    lResult = pRecorder->HoldOutputs({files.strTimeSeries, files.strCitySeries, files.strSummary, files.strInfections,
                                      files.strReproduction, files.strVideo},
                                     {files.strChart, p->settings.strSaveState}, &strProblem);
  }
  if (lResult == ERR_NOERROR) {
    lResult = pRecorder->Open(files, p->model.u64TicksPerCycle, &strProblem, p->bLoaded ? &p->past : nullptr);
  }
  if (lResult != ERR_NOERROR) return Fail(lResult, strProblem);
  if (!p->bLoaded) {
    lResult = BuildWorld(p->settings.u64Seed, &p->fCountrySize, pState, &strProblem);
    if (lResult != ERR_NOERROR) return Fail(lResult, strProblem);
  }
  const std::string strDense = DenseWorldWarning(*pState);
  if (!strDense.empty()) printf("%s\n", strDense.c_str());
  p->iScreen = ScreenOf(p->fCountrySize, p->settings.u64WindowSize);
  // A video's frames are the window's picture, which needs a screen as much.
  const bool bPicture = p->settings.bWindow || !p->settings.video.strPath.empty();
  if (bPicture && p->iScreen == 0) return Fail(CREATE_VISUAL_CONSTRUCT_FAIL, "");
  return 0;
}

struct SOutcome {
  STUDYENDING eEnding = ENDING_LENGTH;
  long lFileResult = ERR_NOERROR;  // the first output that could not be written
  std::string strProblem;
  bool bWindowFailed = false;
};

// Writes the summary, the rest of the files, the chart and the end of the video, and prints the
// readable summary.
void FinishRun(const SPrepared& prepared, const CStudyEngine& engine, CStudyRecorder* pRecorder, CStudyVideo* pVideo,
               double dWallSeconds, SOutcome* pOutcome) {
  const SStudyState& state = engine.State();
  SStudySummary summary;
  summary.u64Seed = prepared.model.u64Seed;
  summary.u64Humans = state.Size();
  summary.u64Cities = state.vCities.size();
  summary.u64Ticks = engine.CurrentTick();
  summary.u64TicksPerCycle = prepared.model.u64TicksPerCycle;
  summary.u64PeakSick = pRecorder->PeakSick();
  summary.u64PeakTick = pRecorder->PeakTick();
  for (uint8_t uFlags : state.vFlags) summary.u64EverInfected += (uFlags & FLAG_EVER_INFECTED) ? 1 : 0;
  summary.u64Dead = engine.Counts().u64Dead;
  summary.u64Vaccinated = engine.Counts().u64Vaccinated;
  summary.bTesting = prepared.measures.bTesting;
  summary.u64Found = engine.Counts().u64Found;
  summary.u64Reached = engine.Counts().u64Reached;
  const STUDYENDING eEnding = pOutcome->eEnding;
  summary.bInterrupted = eEnding == ENDING_STOPPED || eEnding == ENDING_SIGNAL || eEnding == ENDING_WRITE_FAILED;
  summary.dWallSeconds = dWallSeconds;
  if (prepared.bLoaded) summary.i64LoadedFromTick = static_cast<int64_t>(prepared.resume.u64Tick);
  summary.strEnding = EndingText(eEnding);
  const CReproduction& reproduction = pRecorder->Reproduction();
  summary.dR0 = reproduction.R0();
  summary.dGenerationTicks = reproduction.GenerationTicks();
  for (int p = 0; p < INFECTION_PLACE_COUNT; ++p) {
    summary.aPlaceShare[p] = reproduction.PlaceShare(static_cast<INFECTIONPLACE>(p));
  }
  std::string strProblem;
  const std::string strTitle = ChartTitle(summary, prepared.model, prepared.bLoaded ? &prepared.resume : nullptr);
  long lResult = pRecorder->Finish(summary, strTitle, &strProblem);
  if (pOutcome->lFileResult == ERR_NOERROR && lResult != ERR_NOERROR) {
    pOutcome->lFileResult = lResult;
    pOutcome->strProblem = strProblem;
  }
  lResult = pVideo != nullptr ? pVideo->Finish(&strProblem) : ERR_NOERROR;
  if (pOutcome->lFileResult == ERR_NOERROR && lResult != ERR_NOERROR) {
    pOutcome->lFileResult = lResult;
    pOutcome->strProblem = strProblem;
  }
  // Every file is whole: another run may write them now, while a window still shows the last tick.
  pRecorder->ReleaseOutputs();
  printf("%s", SummaryText(summary).c_str());
  fflush(stdout);
}

void AddSaving(const SPrepared& prepared, CStudySaver* pSaver, SStudyRunParts* pParts) {
  pParts->bResumed = prepared.bLoaded;
  if (pSaver == nullptr) return;
  pParts->u64SaveEveryTicks = prepared.settings.u64SaveEvery * prepared.model.u64TicksPerCycle;
  pParts->pSaver = pSaver;
}

// Whatever ended the run (its length, a signal, the window), but not after a file failed: the
// state is saved once more, as it is after the last tick, and is on the disk before the run ends.
void SaveAtTheEnd(CStudySaver* pSaver, const CStudyEngine& engine, CStudyRecorder* pRecorder, SOutcome* pOutcome) {
  if (pSaver != nullptr) {
    std::string strProblem;
    long lResult = pSaver->Wait(&strProblem);  // the save under way, if any, first
    if (lResult == ERR_NOERROR && pOutcome->eEnding != ENDING_WRITE_FAILED) {
      lResult = pSaver->Save(engine, pRecorder, &strProblem);
      if (lResult == ERR_NOERROR) lResult = pSaver->Wait(&strProblem);
    }
    if (lResult != ERR_NOERROR && pOutcome->eEnding != ENDING_WRITE_FAILED) {
      pOutcome->eEnding = ENDING_WRITE_FAILED;
      pOutcome->strProblem = strProblem;
    }
    pSaver->Close();
  }
  if (pOutcome->eEnding == ENDING_WRITE_FAILED) pOutcome->lFileResult = STUDY_FILE_WRITE;
}

void RunHeadless(const SPrepared& prepared, CStudyEngine* pEngine, CStudyRecorder* pRecorder, CStudyVideo* pVideo,
                 CStudySaver* pSaver, SOutcome* pOutcome) {
  CStudyControl control(prepared.settings.dSpeed);
  StopOnSignal(&control);
  SStudyRunParts parts;
  parts.pEngine = pEngine;
  parts.pRecorder = pRecorder;
  parts.pControl = &control;
  parts.bProgress = isatty(STDERR_FILENO) == 1;
  parts.pVideo = pVideo;
  AddSaving(prepared, pSaver, &parts);
  CStudyRun run(parts);
  pOutcome->eEnding = run.Run(&pOutcome->strProblem);
  SaveAtTheEnd(pSaver, *pEngine, pRecorder, pOutcome);
  pEngine->ReleaseWorkspace();
  FinishRun(prepared, *pEngine, pRecorder, pVideo, run.WallSeconds(), pOutcome);
  StopOnSignal(nullptr);
}

// The engine runs on its own thread while this one shows the window; a window closed early, its
// time passed or a signal stops the run at the end of the tick it is in (a signal also closes the
// window).
void RunInWindow(const SPrepared& prepared, CStudyEngine* pEngine, CStudyRecorder* pRecorder, CStudyVideo* pVideo,
                 CStudySaver* pSaver, SOutcome* pOutcome) {
  CStudyControl control(prepared.settings.dSpeed);
  StopOnSignal(&control);
  CStudySnapshot snapshot;
  CCountHistory history;
  SStudyViewSetup setup;
  setup.vCities = CityRects(pEngine->State());
  setup.fCountrySize = prepared.fCountrySize;
  setup.pSnapshot = &snapshot;
  setup.pHistory = &history;
  setup.pControl = &control;
  setup.u64Seed = prepared.model.u64Seed;
  setup.u64TicksPerCycle = prepared.model.u64TicksPerCycle;
  setup.lDurationSeconds = glb.PropertyBag.GetSimulationDuration();
  setup.ptStarted = glb.ptStartTime;
  setup.pDescribeMeasures = DescribeMeasures;
  setup.pMeasureContext = pEngine;
  setup.bTesting = prepared.measures.bTesting;
  CStudyView view(setup);
  if (view.Construct(prepared.iScreen, prepared.iScreen, 1, 1, false, false, false) != olc::OK) {
    pOutcome->bWindowFailed = true;
    StopOnSignal(nullptr);
    return;
  }
  view.FitView();  // the engine's first frame is of the whole country
  SStudyRunParts parts;
  parts.pEngine = pEngine;
  parts.pRecorder = pRecorder;
  parts.pControl = &control;
  parts.pSnapshot = &snapshot;
  parts.pHistory = &history;
  parts.pVideo = pVideo;
  AddSaving(prepared, pSaver, &parts);
  std::thread engineThread([&] {
    CStudyRun run(parts);
    pOutcome->eEnding = run.Run(&pOutcome->strProblem);
    SaveAtTheEnd(pSaver, *pEngine, pRecorder, pOutcome);
    pEngine->ReleaseWorkspace();
    FinishRun(prepared, *pEngine, pRecorder, pVideo, run.WallSeconds(), pOutcome);
    control.MarkEnded();
  });
  pOutcome->bWindowFailed = view.Start() != olc::OK;
  control.RequestStop();
  engineThread.join();
  StopOnSignal(nullptr);
}

SStudyVideoSetup VideoSetup(const SPrepared& prepared, const SCpuPlan& cpus, CStudyEngine* pEngine) {
  SStudyVideoSetup setup;
  setup.video = prepared.settings.video;
  setup.vCities = CityRects(pEngine->State());
  setup.fCountrySize = prepared.fCountrySize;
  setup.u64Seed = prepared.model.u64Seed;
  setup.u64TicksPerCycle = prepared.model.u64TicksPerCycle;
  setup.iScreen = prepared.iScreen;
  setup.pDescribeMeasures = DescribeMeasures;
  setup.pMeasureContext = pEngine;
  setup.bTesting = prepared.measures.bTesting;
  setup.uDrawers = cpus.uVideoDrawers;
  setup.iEncoderThreads = cpus.iEncoderThreads;
  return setup;
}

// The exit status: a file that could not be written, then a window that failed, then a signal
// (also one that came while the last picture was shown, after the run had ended).
int ExitStatus(const SOutcome& outcome) {
  if (outcome.lFileResult != ERR_NOERROR) return Fail(outcome.lFileResult, outcome.strProblem);
  if (outcome.bWindowFailed) return Fail(CREATE_VISUAL_CONSTRUCT_FAIL, "");
  if (StudySignal() != 0) return 128 + StudySignal();
  return 0;
}

}  // namespace

int StudyMain() {
  // Before the CPUs are counted and any thread is made: the CPUs of the process, not of one place.
  UnpinThisThread();
  // Before any output file is made: a signal during the start only ends the run after its first
  // tick is recorded, so every file is either complete or not made at all.
  InstallStudySignalHandlers();
  SPrepared prepared;
  CStudyRecorder recorder;
  SStudyState state;
  const int iFailure = Prepare(&prepared, &recorder, &state);
  if (iFailure != 0) return iFailure;
  recorder.SetCities(state);
  recorder.SetInfectiousTicks(prepared.model.u64IncubationTicks, prepared.model.u64SickTicks);
  if (prepared.bLoaded) recorder.Resume(prepared.past);
  prepared.past = SRecorderPast();
  CStudyEngine engine(prepared.model, prepared.measures, &state, prepared.uThreads,
                      prepared.bLoaded ? &prepared.resume : nullptr);
  engine.SetKeepInfections(recorder.ListsInfections());
  const SCpuPlan cpus = PlanCpus(prepared);
  CStudyVideo video;
  CStudyVideo* pVideo = prepared.settings.video.strPath.empty() ? nullptr : &video;
  if (pVideo != nullptr) {
    std::string strProblem;
    const long lResult = video.Open(VideoSetup(prepared, cpus, &engine), &strProblem);
    if (lResult != ERR_NOERROR) return Fail(lResult, strProblem);
  }
  std::unique_ptr<CStudySaver> pSaver;
  if (!prepared.settings.strSaveState.empty()) {
    pSaver.reset(new CStudySaver(prepared.settings.strSaveState, prepared.strSettingsText, cpus.bSaverPacks));
  }
  SOutcome outcome;
  if (prepared.settings.bWindow) {
    RunInWindow(prepared, &engine, &recorder, pVideo, pSaver.get(), &outcome);
  } else {
    RunHeadless(prepared, &engine, &recorder, pVideo, pSaver.get(), &outcome);
  }
  return ExitStatus(outcome);
}
