#include "study/cli/StudyRun.h"

#include <omp.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "frame/Management.h"
#include "study/cli/StudySignals.h"
#include "study/cli/ThreadTuner.h"
#include "study/model/OpenMpCpus.h"
#include "study/model/StudyEngine.h"
#include "study/output/StudyRecorder.h"
#include "study/run/StudySaver.h"
#include "study/video/StudyVideo.h"
#include "study/window/CountHistory.h"
#include "study/window/StudyControl.h"
#include "study/window/StudyFrame.h"
#include "study/window/StudySnapshot.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsNow() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Waits in short steps, so a stop or a change of speed is seen at once.
constexpr double WAIT_STEP_SECONDS = 0.02;
// Behind the speed by more than this: the run does not race to catch up.
constexpr double MAX_LAG_SECONDS = 0.5;
// Frames more often than this a second would not be shown.
constexpr double MIN_FRAME_SECONDS = 1.0 / 60.0;
// Scheduling priority of the engine's threads beside a window (the window's thread keeps 0).
constexpr int ENGINE_NICENESS = 5;

// With a window, the engine's threads (this one and the workers of its parallel loops) give way
// to the window's: a worker waiting for the next loop keeps its core busy for a while, and the
// frames must not wait for that.
void YieldToTheWindow(unsigned uThreads) {
#pragma omp parallel num_threads(static_cast <int>(uThreads))
  {
    UnpinThisThread();
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), ENGINE_NICENESS);
  }
}

}  // namespace

const char* EndingText(STUDYENDING eEnding) {
  switch (eEnding) {
    case ENDING_LENGTH:
      return "the run reached its last cycle (Study/Cycles)";
    case ENDING_NO_CARRIERS:
      return "nobody is infected or sick any more";
    case ENDING_MAX_CYCLES:
      return "the longest run without Study/Cycles was reached";
    case ENDING_STOPPED:
      return "the window was closed, or Parallel/SimulationDuration passed";
    case ENDING_SIGNAL:
      return "stopped by a signal";
    default:
      return "an output file could not be written";
  }
}

STUDYENDING CStudyRun::Run(std::string* pProblem) {
  CStudyEngine& engine = *parts.pEngine;
  if (parts.pSnapshot != nullptr) YieldToTheWindow(engine.Threads());
  engine.SetStopFlag(parts.pControl->StopFlag());
  dStartedAt = SecondsNow();
  dLastTickAt = -1.0e9;  // the first tick is due at once
  // Flat out, the threads follow what the machine gives (see CThreadTuner); beside a window the
  // speed is the window's.
  CThreadTuner tuner(engine.Threads());
  STUDYENDING eEnding = ENDING_LENGTH;
  bool bGoOn = true;
  if (parts.bResumed) {
    if (!RecordLoaded(pProblem)) {
      eEnding = ENDING_WRITE_FAILED;
      bGoOn = false;
    } else {
      Publish(true);
      bGoOn = !Ended(&eEnding);
    }
  } else if (!Record(pProblem)) {
    eEnding = ENDING_WRITE_FAILED;
    bGoOn = false;
  }
  while (bGoOn) {
    bGoOn = PackingDue() ? StepWhilePacking(&eEnding, pProblem) : Step(&tuner, &eEnding, pProblem);
  }
  dWallSeconds = SecondsNow() - dStartedAt;
  Publish(true);                // the picture that stays is that of the last tick
  std::string strVideoProblem;  // a failure here is the video's own, said when it is finished
  if (parts.pVideo != nullptr) {
    parts.pVideo->Capture(engine, parts.pRecorder->Reproduction(), parts.pControl->Speed(), true, &strVideoProblem);
  }
  if (parts.bProgress) ShowProgress(true);
  return eEnding;
}

bool CStudyRun::Step(CThreadTuner* pTuner, STUDYENDING* pEnding, std::string* pProblem) {
  CStudyEngine& engine = *parts.pEngine;
  if (StudySignal() != 0) {
    *pEnding = ENDING_SIGNAL;
    return false;
  }
  if (!WaitForTurn()) {
    *pEnding = StudySignal() != 0 ? ENDING_SIGNAL : ENDING_STOPPED;
    return false;
  }
  const double dTickStart = SecondsNow();
  engine.Tick();
  // Stopped in a long tick's search: the run ends at the tick before, which the files hold.
  if (engine.Abandoned()) {
    *pEnding = StudySignal() != 0 ? ENDING_SIGNAL : ENDING_STOPPED;
    return false;
  }
  if (pTuner != nullptr && parts.pSnapshot == nullptr) {
    const double dTickEnd = SecondsNow();
    pTuner->TickTook(dTickEnd - dTickStart, dTickEnd);
    engine.SetThreads(pTuner->Threads());
  }
  if (!Record(pProblem)) {
    *pEnding = ENDING_WRITE_FAILED;
    return false;
  }
  if (Ended(pEnding)) return false;
  // The save at the end follows anyway: one on the way only before.
  if (parts.pSaver != nullptr && parts.u64SaveEveryTicks > 0 && engine.CurrentTick() % parts.u64SaveEveryTicks == 0 &&
      parts.pSaver->Save(engine, parts.pRecorder, pProblem) != ERR_NOERROR) {
    *pEnding = ENDING_WRITE_FAILED;
    return false;
  }
  if (parts.bProgress) ShowProgress(false);
  return true;
}

// A save waits to be packed: one thread packs it while this one ticks on alone, so the two never
// take turns on a core with the tick's other threads. Ticks go on until it is packed; those are
// not the tuner's to judge.
bool CStudyRun::StepWhilePacking(STUDYENDING* pEnding, std::string* pProblem) {
  CStudyEngine& engine = *parts.pEngine;
  const unsigned uThreads = engine.Threads();
  std::atomic<bool> bPacked{false};
  bool bGoOn = true;
#pragma omp parallel num_threads(2)
  {
    UnpinThisThread();
    if (omp_get_thread_num() == 1 || omp_get_num_threads() == 1) {
      parts.pSaver->Pack();
      bPacked = true;
    }
    if (omp_get_thread_num() == 0) {
      engine.SetThreads(1);
      while (bGoOn && !bPacked) bGoOn = Step(nullptr, pEnding, pProblem);
      engine.SetThreads(uThreads);
    }
  }
  return bGoOn;
}

// Once the cycle's walks are over: walking ticks share well over the threads, and one of them on a
// thread alone beside the packing took half as long again; the quiet ticks after them lose less.
// Half a cycle on at the latest (walks that never end), so that a save is packed before the next.
bool CStudyRun::PackingDue() const {
  if (parts.pSaver == nullptr || !parts.pSaver->HasPacking()) return false;
  const CStudyEngine& engine = *parts.pEngine;
  const uint64_t u64TicksPerCycle = engine.Model().u64TicksPerCycle;
  return !engine.Walked() || engine.CurrentTick() % u64TicksPerCycle >= u64TicksPerCycle / 2;
}

bool CStudyRun::Ended(STUDYENDING* pEnding) const {
  const CStudyEngine& engine = *parts.pEngine;
  const SStudyModel& model = engine.Model();
  if (engine.CurrentTick() >= model.u64MaxTicks) {
    *pEnding = model.bFixedLength ? ENDING_LENGTH : ENDING_MAX_CYCLES;
    return true;
  }
  if (!model.bFixedLength && engine.Counts().Carriers() == 0) {
    *pEnding = ENDING_NO_CARRIERS;
    return true;
  }
  return false;
}

// The loaded tick is in the files the saving run wrote; those it did not write begin with it.
bool CStudyRun::RecordLoaded(std::string* pProblem) {
  CStudyEngine& engine = *parts.pEngine;
  const uint64_t u64Tick = engine.CurrentTick();
  CStudyRecorder::CityCounts cities;
  const bool bCities = parts.pRecorder->NeedsCityCounts(u64Tick);
  if (bCities) engine.CountCities(&cities);
  return parts.pRecorder->RecordLoadedTick(u64Tick, engine.Counts(), engine.ActiveMeasures(),
                                           bCities ? &cities : nullptr, pProblem) == ERR_NOERROR;
}

bool CStudyRun::Record(std::string* pProblem) {
  CStudyEngine& engine = *parts.pEngine;
  const uint64_t u64Tick = engine.CurrentTick();
  CStudyRecorder::CityCounts cities;
  const bool bCities = parts.pRecorder->NeedsCityCounts(u64Tick);
  if (bCities) engine.CountCities(&cities);
  if (parts.pHistory != nullptr) parts.pHistory->Append(engine.Counts());
  const bool bFirst = u64Tick == 0;
  const bool bList = parts.pRecorder->ListsInfections();
  const long lResult =
      bFirst ? parts.pRecorder->RecordInfections(u64Tick, engine.FirstSickTally(),
                                                 bList ? engine.FirstSick() : InfectionBlocks(), pProblem)
             : parts.pRecorder->RecordInfections(u64Tick, engine.NewTally(), engine.NewInfections(), pProblem);
  if (lResult != ERR_NOERROR) return false;
  Publish(bFirst);
  if (parts.pRecorder->RecordTick(u64Tick, engine.Counts(), engine.ActiveMeasures(), bCities ? &cities : nullptr,
                                  pProblem) != ERR_NOERROR) {
    return false;
  }
  return parts.pVideo == nullptr ||
         parts.pVideo->Capture(engine, parts.pRecorder->Reproduction(), parts.pControl->Speed(), false, pProblem);
}

// The tick just finished, as the view draws it, for the view it shows now. Unless forced, not
// while the view has yet to take the last frame, and not so often that making frames takes more
// than a quarter of the engine's time.
void CStudyRun::Publish(bool bForce) {
  if (parts.pSnapshot == nullptr) return;
  const double dNow = SecondsNow();
  if (!bForce &&
      (!parts.pSnapshot->Taken() || dNow - dLastPublishAt < std::max(MIN_FRAME_SECONDS, 3.0 * dPublishCost))) {
    return;
  }
  SStudyFrame& frame = parts.pSnapshot->Back();
  MakeStudyFrame(*parts.pEngine, parts.pRecorder->Reproduction(), parts.pControl->ViewRect(&u64PublishedView),
                 &frameMaker, &frame);
  parts.pSnapshot->Publish();
  u64PublishedTick = frame.u64Tick;
  dLastPublishAt = SecondsNow();
  dPublishCost = dLastPublishAt - dNow;
}

// With a window: waits while paused and until the next tick is due at the asked speed. The next
// tick is due one period after the last one at the speed asked now, so a new speed counts at once.
bool CStudyRun::WaitForTurn() {
  CStudyControl& control = *parts.pControl;
  if (parts.pSnapshot == nullptr) return !control.StopRequested();
  for (;;) {
    if (control.StopRequested() || StudySignal() != 0) return false;
    // The window now shows another part of the country: the tick, drawn for it. And a tick that
    // found the view busy with the one before is shown while the run waits.
    if (control.ViewVersion() != u64PublishedView ||
        (u64PublishedTick != parts.pEngine->CurrentTick() && parts.pSnapshot->Taken())) {
      Publish(true);
    }
    const double dNow = SecondsNow() - dStartedAt;
    const double dSpeed = control.Speed();
    if (dSpeed <= 0.0 && !control.Paused()) return true;
    const double dPeriod = dSpeed > 0.0 ? 1.0 / dSpeed : 0.0;
    // While paused the last tick stays one period back: the run goes on at once when resumed.
    if (control.Paused()) dLastTickAt = dNow - dPeriod;
    const double dDue = dLastTickAt + dPeriod;
    if (!control.Paused() && dNow >= dDue) {
      // A run far behind does not race to catch up.
      dLastTickAt = dNow - dDue > MAX_LAG_SECONDS ? dNow : dDue;
      return true;
    }
    const double dWait = control.Paused() ? WAIT_STEP_SECONDS : std::min(WAIT_STEP_SECONDS, dDue - dNow);
    std::this_thread::sleep_for(std::chrono::duration<double>(dWait));
  }
}

// "tick 1,200 of 4,000  sick 5,678  123.4 M human-ticks/s  12 s left", rewritten in place a few
// times a second; the final call clears it.
void CStudyRun::ShowProgress(bool bFinal) {
  if (bFinal) {
    fprintf(stderr, "\r\033[K");
    fflush(stderr);
    return;
  }
  const double dNow = SecondsNow() - dStartedAt;
  if (dLastProgressAt >= 0.0 && dNow - dLastProgressAt < 0.2) return;
  dLastProgressAt = dNow;
  const CStudyEngine& engine = *parts.pEngine;
  const SStudyModel& model = engine.Model();
  const double dTicks = static_cast<double>(engine.CurrentTick());
  const double dRate = dNow > 0.0 ? dTicks / dNow : 0.0;
  char szOf[64] = "";
  char szLeft[64] = "";
  if (model.bFixedLength) {
    snprintf(szOf, sizeof(szOf), " of %llu", static_cast<unsigned long long>(model.u64MaxTicks));
    if (dRate > 0.0) snprintf(szLeft, sizeof(szLeft), "  %.0f s left", (model.u64MaxTicks - dTicks) / dRate);
  }
  fprintf(stderr, "\r\033[Ktick %llu%s  cycle %llu  sick %llu  %.1f M human-ticks/s%s",
          static_cast<unsigned long long>(engine.CurrentTick()), szOf,
          static_cast<unsigned long long>(engine.CurrentCycle()),
          static_cast<unsigned long long>(engine.Counts().u64Sick),
          dRate * static_cast<double>(engine.State().Size()) / 1e6, szLeft);
  fflush(stderr);
}
