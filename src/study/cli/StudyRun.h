// CStudyRun: the command line's loop around a study (CStudy). Has the start recorded, then steps
// the study until its ending rule ends it, a stop is asked for (the window closed, its time
// passed), a signal arrives, or a file cannot be written. With a window it publishes each tick
// for the view and keeps to the asked speed; without one it goes as fast as it can and, on a
// terminal, shows its progress on standard error.
// Threads: Run on one thread (the main thread headless, the engine thread with a window).
#pragma once

#include <cstdint>
#include <string>

#include "study/run/Study.h"
#include "study/window/FrameMaker.h"

class CStudyEngine;
class CStudyControl;
class CStudySnapshot;
class CCountHistory;
class CStudyVideo;
class CReproduction;
class CThreadTuner;
struct SStudyFrame;
struct SViewRect;

struct SStudyRunParts {
  CStudy* pStudy = nullptr;  // opened
  CStudyControl* pControl = nullptr;
  CStudySnapshot* pSnapshot = nullptr;  // null: no window
  CCountHistory* pHistory = nullptr;    // null: no window
  bool bProgress = false;               // a progress line on standard error
  CStudyVideo* pVideo = nullptr;        // null: no video
};

class CStudyRun {
 public:
  explicit CStudyRun(const SStudyRunParts& parts) : parts(parts) {}

  // Runs to the end. *pProblem says what could not be written when the ending is WRITE_FAILED.
  STUDYENDING Run(std::string* pProblem);
  double WallSeconds() const { return dWallSeconds; }

 private:
  // The study's step, paced, with the window's frame and the video's between its pieces; false
  // when the run is over (*pEnding says why). With pTuner, the tick's time goes to the tuner, which
  // sets the next tick's threads.
  bool Step(CThreadTuner* pTuner, STUDYENDING* pEnding, std::string* pProblem);
  // Steps while a save is packed beside them.
  bool StepWhilePacking(STUDYENDING* pEnding, std::string* pProblem);
  // What a recorded tick shows: the window's curve and frame, the video's; false when the video
  // could not be written.
  bool Show(bool bFirst, std::string* pProblem);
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
