// CViewZoom: the zoom and pan of a study window. It starts with the whole country fitted into the
// window (one pixel a unit for a country as large as the window); the wheel zooms in and out
// around the point under the cursor, from the whole country down to MAX_SCALE pixels a unit, and
// a drag moves the view; the view never leaves the country while the country is larger than it.
// Threads: the view's drawing thread only.
#pragma once

#include "study/window/ViewRect.h"

class CViewZoom {
 public:
  // Pixels a country unit at the deepest zoom: a family's dots stand apart there.
  static constexpr double MAX_SCALE = 32.0;
  // A wheel step zooms by this factor.
  static constexpr double STEP = 1.25;

  CViewZoom(int iWidth, int iHeight, double dCountrySize);

  // The whole country again.
  void Reset();
  // iSteps wheel steps (positive: in) around screen pixel (iX, iY).
  void ZoomAt(int iX, int iY, int iSteps);
  // Moves the picture by (iDx, iDy) screen pixels, as a drag does.
  void Pan(int iDx, int iDy);

  const SViewRect& Rect() const { return rect; }
  // How many times the whole country's scale the view is now (1 for the whole country).
  double Factor() const { return rect.dScale / dFitScale; }

 private:
  void Clamp();

  SViewRect rect;
  double dCountrySize;
  double dFitScale;
};
