// SViewRect: the part of the country a study window shows, and at what scale: screen pixel
// (px, py) shows the country point (dLeft + px / dScale, dTop + py / dScale). The engine makes its
// frames for the rect the window asks for; the window draws them with the rect it has now.
// Plain data; copied freely between threads.
#pragma once

#include <cmath>
#include <cstdint>

struct SViewRect {
  double dLeft = 0.0, dTop = 0.0;  // the country point at the window's top-left corner
  double dScale = 1.0;             // screen pixels a country unit
  int iWidth = 0, iHeight = 0;     // the window's size in pixels

  bool operator==(const SViewRect& o) const {
    return dLeft == o.dLeft && dTop == o.dTop && dScale == o.dScale && iWidth == o.iWidth && iHeight == o.iHeight;
  }
  bool operator!=(const SViewRect& o) const { return !(*this == o); }

  // The screen pixel of a country coordinate, fractions dropped towards zero (as the window of a
  // country drawn one pixel a unit always did), held within +-2e9.
  static int ToScreen(double dPixel) {
    if (std::isnan(dPixel) || dPixel <= -2.0e9) return -2000000000;
    return dPixel >= 2.0e9 ? 2000000000 : static_cast<int>(dPixel);
  }
  int ScreenX(double dX) const { return ToScreen((dX - dLeft) * dScale); }
  int ScreenY(double dY) const { return ToScreen((dY - dTop) * dScale); }
  // The country point at the top-left corner of a screen pixel.
  double CountryX(double dPx) const { return dLeft + dPx / dScale; }
  double CountryY(double dPy) const { return dTop + dPy / dScale; }
};
