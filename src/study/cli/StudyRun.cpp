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
#include "study/run/ThreadTuner.h"
#include "study/model/OpenMpCpus.h"
#include "study/model/StudyEngine.h"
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

STUDYENDING CStudyRun::Run(std::string* pProblem) {
  CStudy& study = *parts.pStudy;
  if (parts.pSnapshot != nullptr) YieldToTheWindow(study.Threads());
  study.SetStopFlag(parts.pControl->StopFlag());
  dStartedAt = SecondsNow();
  dLastTickAt = -1.0e9;  // the first tick is due at once
  // Flat out, the threads follow what the machine gives (see CThreadTuner); beside a window the
  // speed is the window's.
  CThreadTuner tuner(study.Threads());
  STUDYENDING eEnding = ENDING_LENGTH;
  SStudyError error;
  bool bGoOn = study.Begin(&error) == ERR_NOERROR;
  if (!bGoOn) {
    *pProblem = error.strProblem;
    eEnding = ENDING_WRITE_FAILED;
  } else if (study.Loaded()) {
    Publish(true);
    bGoOn = !study.EndedNow(&eEnding);
  } else if (!Show(true, pProblem)) {
    eEnding = ENDING_WRITE_FAILED;
    bGoOn = false;
  }
  while (bGoOn) {
    bGoOn = study.PackingDue() ? StepWhilePacking(&eEnding, pProblem) : Step(&tuner, &eEnding, pProblem);
  }
  dWallSeconds = SecondsNow() - dStartedAt;
  Publish(true);                // the picture that stays is that of the last tick
  std::string strVideoProblem;  // a failure here is the video's own, said when it is finished
  if (parts.pVideo != nullptr) {
    parts.pVideo->Capture(study.Engine(), study.Reproduction(), parts.pControl->Speed(), true, &strVideoProblem);
  }
  if (parts.bProgress) ShowProgress(true);
  return eEnding;
}

bool CStudyRun::Step(CThreadTuner* pTuner, STUDYENDING* pEnding, std::string* pProblem) {
  CStudy& study = *parts.pStudy;
  if (StudySignal() != 0) {
    *pEnding = ENDING_SIGNAL;
    return false;
  }
  if (!WaitForTurn()) {
    *pEnding = StudySignal() != 0 ? ENDING_SIGNAL : ENDING_STOPPED;
    return false;
  }
  const double dTickStart = SecondsNow();
  // Stopped in a long tick's search: the run ends at the tick before, which the files hold.
  if (!study.Advance()) {
    *pEnding = StudySignal() != 0 ? ENDING_SIGNAL : ENDING_STOPPED;
    return false;
  }
  if (pTuner != nullptr && parts.pSnapshot == nullptr) {
    const double dTickEnd = SecondsNow();
    pTuner->TickTook(dTickEnd - dTickStart, dTickEnd);
    study.SetThreads(pTuner->Threads());
  }
  SStudyError error;
  if (study.Record(&error) != ERR_NOERROR) {
    *pProblem = error.strProblem;
    *pEnding = ENDING_WRITE_FAILED;
    return false;
  }
  if (!Show(false, pProblem)) {
    *pEnding = ENDING_WRITE_FAILED;
    return false;
  }
  if (study.EndedNow(pEnding)) return false;
  // The save at the end follows anyway: one on the way only before.
  if (study.SaveIfDue(&error) != ERR_NOERROR) {
    *pProblem = error.strProblem;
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
  CStudy& study = *parts.pStudy;
  const unsigned uThreads = study.Threads();
  std::atomic<bool> bPacked{false};
  bool bGoOn = true;
#pragma omp parallel num_threads(2)
  {
    UnpinThisThread();
    if (omp_get_thread_num() == 1 || omp_get_num_threads() == 1) {
      study.Pack();
      bPacked = true;
    }
    if (omp_get_thread_num() == 0) {
      study.SetThreads(1);
      while (bGoOn && !bPacked) bGoOn = Step(nullptr, pEnding, pProblem);
      study.SetThreads(uThreads);
    }
  }
  return bGoOn;
}

bool CStudyRun::Show(bool bFirst, std::string* pProblem) {
  const CStudy& study = *parts.pStudy;
  if (parts.pHistory != nullptr) parts.pHistory->Append(study.Counts());
  Publish(bFirst);
  return parts.pVideo == nullptr ||
         parts.pVideo->Capture(study.Engine(), study.Reproduction(), parts.pControl->Speed(), false, pProblem);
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
  MakeStudyFrame(parts.pStudy->Engine(), parts.pStudy->Reproduction(), parts.pControl->ViewRect(&u64PublishedView),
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
        (u64PublishedTick != parts.pStudy->CurrentTick() && parts.pSnapshot->Taken())) {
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
  const CStudyEngine& engine = parts.pStudy->Engine();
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
