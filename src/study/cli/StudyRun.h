// CStudyRun: the loop of a study run. Records the starting state, then ticks the engine until
// the run's length is reached, nobody carries the disease any more (without Study/Cycles), a stop
// is asked for (the window closed, its time passed), a signal arrives, or a file cannot be
// written. With a window it publishes each tick for the view and keeps to the asked speed;
// without one it goes as fast as it can and, on a terminal, shows its progress on standard error.
// Threads: Run on one thread (the main thread headless, the engine thread with a window).
#pragma once

#include <cstdint>
#include <string>

#include "study/window/FrameMaker.h"

class CStudyEngine;
class CStudyRecorder;
class CStudyControl;
class CStudySnapshot;
class CCountHistory;
class CStudyVideo;
class CReproduction;
class CStudySaver;
class CThreadTuner;
struct SStudyFrame;
struct SViewRect;

enum STUDYENDING {
  ENDING_LENGTH,        // Study/Cycles reached
  ENDING_NO_CARRIERS,   // nobody infected or sick any more
  ENDING_MAX_CYCLES,    // the longest run without Study/Cycles
  ENDING_STOPPED,       // the window was closed, or its time passed
  ENDING_SIGNAL,        // SIGINT or SIGTERM
  ENDING_WRITE_FAILED,  // an output file could not be written
};

struct SStudyRunParts {
  CStudyEngine* pEngine = nullptr;
  CStudyRecorder* pRecorder = nullptr;
  CStudyControl* pControl = nullptr;
  CStudySnapshot* pSnapshot = nullptr;  // null: no window
  CCountHistory* pHistory = nullptr;    // null: no window
  bool bProgress = false;               // a progress line on standard error
  bool bResumed = false;                // the engine goes on from a saved state, whose tick is recorded
  uint64_t u64SaveEveryTicks = 0;       // 0: no saves during the run
  CStudySaver* pSaver = nullptr;        // null: no saves
  CStudyVideo* pVideo = nullptr;        // null: no video
};

class CStudyRun {
 public:
  explicit CStudyRun(const SStudyRunParts& parts) : parts(parts) {}

  // Runs to the end. *pProblem says what could not be written when the ending is WRITE_FAILED.
  STUDYENDING Run(std::string* pProblem);
  double WallSeconds() const { return dWallSeconds; }

 private:
  // One tick, recorded, and a save when one is due; false when the run is over (*pEnding says why).
  // With pTuner, the tick's time goes to the tuner, which sets the next tick's threads.
  bool Step(CThreadTuner* pTuner, STUDYENDING* pEnding, std::string* pProblem);
  // Steps while a save is packed beside them.
  bool StepWhilePacking(STUDYENDING* pEnding, std::string* pProblem);
  // Whether a save waiting to be packed is packed beside the next ticks.
  bool PackingDue() const;
  // Records the tick the engine is at; false when a file could not be written.
  bool Record(std::string* pProblem);
  // A loaded run's tick, into the files that do not hold it yet; false when one could not be written.
  bool RecordLoaded(std::string* pProblem);
  // Whether the run is over after the tick the engine is at, and why.
  bool Ended(STUDYENDING* pEnding) const;
  // Hands the tick to the view; unless bForce, not while the view has yet to take the last one.
  void Publish(bool bForce);
  bool WaitForTurn();  // false when a stop came while waiting
  void ShowProgress(bool bFinal);

  SStudyRunParts parts;
  double dWallSeconds = 0.0;
  double dLastTickAt = -1.0e9;  // seconds since the loop began, when the last tick was due (pacing)
  CFrameMaker frameMaker;
  uint64_t u64PublishedView = 0;  // the version of the view rect the last frame was made for
  uint64_t u64PublishedTick = 0;  // the tick of the last frame
  double dLastPublishAt = -1.0e9, dPublishCost = 0.0;
  double dLastProgressAt = -1.0;
  double dStartedAt = 0.0;
};

// Why a run ended, in words for the summary.
const char* EndingText(STUDYENDING eEnding);
