// CStudyVideo: the video of a study run (Study/Video). The run hands it the counts of every tick
// and, at every VideoTicks-th tick and at the run's last, that tick's frame, made as the window's
// are but always for the whole country (dots, or the colours mixed per pixel at country scale).
// Drawing threads of its own draw each picture with the study window's own drawing code, each a
// CStudyView that never opens a window and keeps its own history of the counts, so a frame is,
// pixel for pixel, what the window shows of that tick unzoomed (without the panel when VideoPanel
// is off); the writer encodes it on a thread of its own. With more drawers than one, they take
// the frames in turn and hand them to the writer in order (a frame takes longer to draw than a
// tick to make, and the run waits for the drawing when it falls behind: no tick's frame is ever
// left out). Draw is the one source of every frame, and the views are the video's own, which no
// key, wheel or drag reaches.
// Threads: Open before the run; Capture and Finish on the run's thread; the drawing on the
// drawers' threads. mtxTicks guards vFree, vReady, the frame numbers and bEnding. A tick in
// vReady is read by every drawer (its counts, for their curves) and changed by none but the one
// that draws it; it goes back to vFree once every drawer has passed it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "study/model/StudySettings.h"
#include "study/video/VideoOutput.h"
#include "study/window/CountHistory.h"
#include "study/window/FrameMaker.h"
#include "study/window/StudyControl.h"
#include "study/window/StudySnapshot.h"
#include "study/window/StudyView.h"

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
  bool bTesting = false;    // the panel shows the found and the quarantined, as the window's does
  unsigned uDrawers = 1;    // threads drawing the frames, in turn
  int iEncoderThreads = 0;  // the encoder's threads (0: as many as it likes)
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
    size_t uPassed = 0;  // the drawers done with it
  };
  // A drawing thread and what it draws with: its view, and what the view shows (the snapshot is
  // both filled and shown there).
  struct SDrawer {
    std::unique_ptr<CStudyView> pView;
    CStudySnapshot snapshot;
    CCountHistory history;
    CStudyControl control{0.0};
    std::string strMeasuresShown;
    std::vector<uint8_t> vPrepared;  // its last picture, made ready for the encoder
    std::thread thread;
  };

  void PushFrame(const CStudyEngine& engine, const CReproduction& reproduction, double dSpeed);
  void DrawQueued(size_t uDrawer);
  // The tick of frame u64Frame once it is queued; null when the end came first.
  STick* WaitForFrame(uint64_t u64Frame);
  // The frame drawn (null once the file has failed), made ready for the encoder and handed to the
  // writer after those before it.
  void HandOver(uint64_t u64Frame, const uint32_t* pPixels, SDrawer* pDrawer);
  // A drawer is done with the tick: once every drawer is, the oldest go back to vFree.
  void Passed(STick* pTick);
  const uint32_t* Draw(SDrawer* pDrawer, STick* pTick);
  void StopDrawing();

  SStudyVideoSetup setup;
  std::vector<std::unique_ptr<SDrawer>> vDrawers;
  std::unique_ptr<CVideoOutput> pWriter;  // from the video module, once open

  SViewRect wholeCountry;             // the rect every frame is made for
  CFrameMaker frameMaker;             // the run's
  std::vector<SStudyCounts> vCounts;  // the run's: counts since the last frame
  uint64_t u64CountedTicks = 0;       // the run's: ticks counted so far
  bool bFramed = false;               // the run's: the last counted tick has its frame

  std::mutex mtxTicks;
  std::condition_variable cvReady;  // a tick is ready to draw, or the end asked for
  std::condition_variable cvFree;   // a tick was passed by every drawer
  std::condition_variable cvTurn;   // a frame was handed to the writer
  std::vector<std::unique_ptr<STick>> vFree;
  std::deque<std::unique_ptr<STick>> vReady;  // frames u64FirstReady on, in order
  uint64_t u64FirstReady = 0;
  uint64_t u64HandedOver = 0;  // frames handed to the writer
  bool bEnding = false;
};
