// CFrameMaker: fills a window's frame from the study state for the view rect the window asked for.
// With few enough humans in view (at most DOTS_PER_PIXEL a pixel of the window) each gets its dot:
// the frame lists their positions; otherwise it counts, for each pixel, the humans of each status
// standing there. What a frame holds is bounded by the window, not by the population (but for the
// dots, which are bounded by the window's pixels too).
// Threads: the engine's thread; Make shares its passes over uThreads threads.
#pragma once

#include <cstdint>
#include <vector>

#include "study/model/StudyState.h"
#include "study/window/StudySnapshot.h"
#include "study/window/ViewRect.h"

class CFrameMaker {
 public:
  // Humans a window pixel may have in view before the frame counts instead of listing dots.
  static constexpr double DOTS_PER_PIXEL = 2.0;
  // Dots this far outside the view (in pixels) are listed too, so a dot on the edge is whole.
  static constexpr int MARGIN = 3;

  void Make(const SStudyState& state, const SViewRect& rect, unsigned uThreads, SStudyFrame* pFrame);

 private:
  void ListDots(const SStudyState& state, const SViewRect& rect, int iThreads, SStudyFrame* pFrame);
  void CountMix(const SStudyState& state, const SViewRect& rect, int iThreads, SStudyFrame* pFrame);

  std::vector<uint64_t> vInView;               // per thread: humans of its block in view
  std::vector<std::vector<uint32_t>> vCounts;  // per thread but the first: its counts per pixel
};
