// CStudyVideo: the video of a study run (Study/Video). The run hands it the counts of every tick
// and, at every VideoTicks-th tick and at the run's last, that tick's frame, made as the window's
// are but always for the whole country (dots, or the colours mixed per pixel at country scale). A
// thread of its own draws each picture with the study window's own drawing code, a CStudyView that
// never opens a window and keeps its own history of the counts, so a frame is, pixel for pixel,
// what the window shows of that tick unzoomed (without the panel when VideoPanel is off); the
// writer encodes it on a thread of its own. Draw is the one source of every frame, and the view is
// the video's own, which no key, wheel or drag reaches. When the drawing falls behind, the run
// waits: no tick's frame is ever left out.
// Threads: Open before the run; Capture and Finish on the run's thread; the drawing on the
// video's thread. mtxTicks guards vFree, vReady and bEnding; a tick's data belongs to the side
// that took it from its list.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/VideoOutput.h"
#include "study/CountHistory.h"
#include "study/FrameMaker.h"
#include "study/StudyControl.h"
#include "study/StudySettings.h"
#include "study/StudySnapshot.h"
#include "view/StudyView.h"

class CStudyEngine;
class CReproduction;

struct SStudyVideoSetup {
  SVideoSettings video;
  std::vector<SCityRect> vCities;
  float fCountrySize = 0.0f;
  uint64_t u64Seed = 0;
  uint64_t u64TicksPerCycle = 1;
  int iScreen = 0;  // the window's side in pixels
  // The measures in force and since when, in words for the panel; called on the run's thread.
  std::string (*pDescribeMeasures)(unsigned uMeasures, void* pContext) = nullptr;
  void* pMeasureContext = nullptr;
  bool bTesting = false;  // the panel shows the found and the quarantined, as the window's does
};

class CStudyVideo {
 public:
  CStudyVideo() = default;
  ~CStudyVideo();  // ends the video as Finish does, if it is still open
  CStudyVideo(const CStudyVideo&) = delete;
  CStudyVideo& operator=(const CStudyVideo&) = delete;

  // Whether these FFmpeg libraries can write the format; if not, *pProblem is the line that says so
  // ("Study/Video x.webm: this FFmpeg has no VP9 encoder (libvpx-vp9)").
  static bool CanWrite(const SVideoSettings& video, std::string* pProblem);

  // Creates the file and starts the drawing thread; 0 or the writer's code with *pProblem.
  long Open(const SStudyVideoSetup& setup, std::string* pProblem);
  // After the engine's tick (tick 0 included) has been recorded, with the speed the window would
  // show; bLast at the run's end, whose last tick has its frame whatever VideoTicks. False with
  // *pProblem once the video could not be written.
  bool Capture(const CStudyEngine& engine, const CReproduction& reproduction, double dSpeed, bool bLast,
               std::string* pProblem);
  // Every frame drawn and encoded, the file ended. 0, or STUDY_FILE_WRITE with *pProblem.
  long Finish(std::string* pProblem);

 private:
  struct STick {
    SStudyFrame frame;
    std::vector<SStudyCounts> vCounts;  // every tick since the last frame's, this one's included
    std::string strMeasures;
    double dSpeed = 0.0;
  };

  void PushFrame(const CStudyEngine& engine, const CReproduction& reproduction, double dSpeed);
  void DrawQueued();
  const uint32_t* Draw(STick* pTick);
  void StopDrawing();

  SStudyVideoSetup setup;
  // The drawing thread's: the view, and what it shows (the snapshot is both filled and shown there).
  std::unique_ptr<CStudyView> pView;
  CStudySnapshot snapshot;
  CCountHistory history;
  CStudyControl control{0.0};
  std::string strMeasuresShown;
  std::unique_ptr<CVideoOutput> pWriter;  // from the video module, once open
  std::thread drawingThread;

  SViewRect wholeCountry;             // the rect every frame is made for
  CFrameMaker frameMaker;             // the run's
  std::vector<SStudyCounts> vCounts;  // the run's: counts since the last frame
  uint64_t u64CountedTicks = 0;       // the run's: ticks counted so far
  bool bFramed = false;               // the run's: the last counted tick has its frame

  std::mutex mtxTicks;
  std::condition_variable cvReady;  // a tick is ready to draw, or the end asked for
  std::condition_variable cvFree;   // a tick was drawn
  std::vector<std::unique_ptr<STick>> vFree;
  std::deque<std::unique_ptr<STick>> vReady;
  bool bEnding = false;
};
