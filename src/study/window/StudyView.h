// CStudyView: the window of a study run. Draws the last published tick (cities as in the normal
// run; every human as a dot in its status's colour where few enough are in view, else each pixel
// in the colours of the humans on it, blended by their numbers), the overlay panel, and handles
// the keys and the mouse: Space pauses, + and - double and halve the speed, O shows and hides the
// overlay, S saves the picture as a PNG, Q and Escape close the window; the wheel zooms at the
// pointer, a drag with the left button moves the view, 0 and Home show the whole country again.
// The view only reads the run's snapshot and history and writes its control (the view rect the
// engine makes its frames for): it never waits for the engine.
// Threads: set-up on the main thread before Start; OnUserCreate, OnUserUpdate and OnKeyPressed on
// the kit's engine thread.
//
// Folder study/window uses kit, study/model (palette, counts) and study/output (number formatting),
// and holds the hand-off from the engine (snapshot, history, control).
#pragma once

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/PixelGameEngine.h"
#include "study/model/StudyCounts.h"
#include "study/state/BoundedSeries.h"
#include "study/window/StudyOverlay.h"
#include "study/window/ViewZoom.h"

class CStudySnapshot;
struct SStudyFrame;
class CStudyControl;
class CCountHistory;

struct SCityRect {
  float fX, fY, fSize;
};

struct SStudyViewSetup {
  std::vector<SCityRect> vCities;
  float fCountrySize = 0.0f;
  CStudySnapshot* pSnapshot = nullptr;
  CCountHistory* pHistory = nullptr;
  CStudyControl* pControl = nullptr;
  uint64_t u64Seed = 0;
  uint64_t u64TicksPerCycle = 1;
  long lDurationSeconds = 60;  // the window closes once this many seconds have passed since the start
  // The start they are counted from: the program's own, given by the run; the setup's making by default.
  boost::posix_time::ptime ptStarted = boost::posix_time::second_clock::local_time();
  // Names of the measures in force and since when, for the overlay (null: none).
  std::string (*pDescribeMeasures)(unsigned uMeasures, void* pContext) = nullptr;
  void* pMeasureContext = nullptr;
  bool bPanel = true;     // the overlay panel shows at first (O shows and hides it)
  bool bTesting = false;  // the panel shows the found and the quarantined
  bool bSpeed = true;     // the panel shows the window's speed; a video's frames, played at their own, leave it out
};

class CStudyView : public olc::PixelGameEngine {
 public:
  explicit CStudyView(const SStudyViewSetup& setup);

  bool OnUserCreate() override;
  bool OnUserUpdate(float fElapsedTime) override;
  void OnKeyPressed(olc::Key key) override;
  void OnMouse(const olc::MouseEvent& event) override;
  std::string FrameRateTitle(int iFramesLastSecond) override;

  // Draws one frame of the snapshot's newest tick into the draw target (what OnUserUpdate does
  // between its checks); for tests and pictures.
  void DrawFrame();
  // The whole country fitted into the constructed screen, told to the control: the engine's first
  // frame is made for it. DrawFrame does it too when the screen's size changed.
  void FitView();
  // What the window shows now; the run asks the engine for frames of it.
  const SViewRect& ViewRect() const { return zoom.Rect(); }

 private:
  void DrawBackground();
  void DrawCities();
  void DrawDots();
  void DrawMix();
  void ComposeMix();
  void ViewChanged();
  void SavePicture();
  SOverlayInfo OverlayInfo() const;

  SStudyViewSetup setup;
  CViewZoom zoom{1, 1, 1.0};
  // The background of the view shown (the country and its cities), for the rect it was drawn for.
  std::vector<uint32_t> vBackground;
  SViewRect backgroundRect;
  std::vector<olc::Disc> vDiscs;  // the dots of the frame drawn last
  // The mixed colours of the frame shown, one word a window pixel (0: nobody there), for the frame
  // and rect they were composed from.
  std::vector<uint32_t> vMixImage;
  const SStudyFrame* pMixFrame = nullptr;
  uint64_t u64MixTick = UINT64_MAX;
  SViewRect mixRect;
  CStudyOverlay overlay;
  CBoundedSeries history;  // the run's history as last copied
  const SStudyFrame* pFrame = nullptr;
  bool bOverlay = true;
  bool bClose = false;
  bool bSaveRequested = false;
  uint64_t u64ShownTick = 0;
};
