// CStudySnapshot: the picture of the last finished tick of a study run, handed from the engine
// to the window. Three frames rotate: the engine fills its back frame and publishes it, the view
// takes the newest published one; each side holds its frame alone, so neither ever waits for the
// other to draw or to compute, and the view never shows half a tick.
// Threads: the engine thread calls Back and Publish, the view's thread calls Latest. mtxFrames
// guards only which frame is which (iReady, bFresh), never a frame's contents.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "study/model/StudyCounts.h"
#include "study/model/Transmission.h"
#include "study/window/ViewRect.h"

// What a window shows of one tick, made for the view rect it asked for: where few enough humans are
// in view for each to have its dot, their positions; else, for each pixel of the rect, how many
// humans of each status stand there (a country of millions seen whole).
struct SStudyFrame {
  uint64_t u64Tick = 0;
  SStudyCounts counts;
  unsigned uMeasures = 0;
  // R of the last cycle whose figure is complete, and the shares of all infections so far at home,
  // at work and on the way; -1 while there is none.
  double dLastR = -1.0;
  std::array<double, INFECTION_PLACE_COUNT> aPlaceShare = {-1.0, -1.0, -1.0};
  SViewRect rect;     // the view the frame was made for
  bool bMix = false;  // false: dots; true: counts per pixel
  // Dots: the humans in view (and a little around it), in index order.
  std::vector<float> vDotX, vDotY;
  std::vector<uint8_t> vDotStatus;  // LIVINGSTATUS
  // Counts: STUDY_COUNT_SERIES numbers a pixel of rect (healthy, infected, sick, cured, dead), row
  // after row.
  std::vector<uint32_t> vMix;
};

class CStudySnapshot {
 public:
  CStudySnapshot() = default;
  CStudySnapshot(const CStudySnapshot&) = delete;
  CStudySnapshot& operator=(const CStudySnapshot&) = delete;

  // Engine thread: the frame to fill next, then Publish.
  SStudyFrame& Back() { return aFrames[iBack]; }
  void Publish();
  // Engine thread: whether the view has taken the last published frame. While it has not, a
  // newer frame would only replace one never shown.
  bool Taken();

  // View thread: the newest published frame, null before the first. It stays valid and unchanged
  // until the next call.
  const SStudyFrame* Latest();

 private:
  SStudyFrame aFrames[3];
  int iBack = 0;   // the engine's
  int iReady = 1;  // the newest published (when bFresh) or an old one
  int iFront = 2;  // the view's
  bool bFresh = false;
  bool bAny = false;
  std::mutex mtxFrames;
};
