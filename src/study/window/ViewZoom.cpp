#include "study/window/ViewZoom.h"

#include <algorithm>
#include <cmath>

CViewZoom::CViewZoom(int iWidth, int iHeight, double dCountrySizeIn) : dCountrySize(dCountrySizeIn) {
  rect.iWidth = iWidth;
  rect.iHeight = iHeight;
  const double dSize = dCountrySize > 0.0 && std::isfinite(dCountrySize) ? dCountrySize : 1.0;
  dCountrySize = dSize;
  // A window as large as the country shows it one pixel a unit, exactly as it always was.
  dFitScale = std::round(dSize) == std::min(iWidth, iHeight) ? 1.0 : std::min(iWidth, iHeight) / dSize;
  Reset();
}

void CViewZoom::Reset() {
  rect.dScale = dFitScale;
  rect.dLeft = 0.0;
  rect.dTop = 0.0;
}

void CViewZoom::ZoomAt(int iX, int iY, int iSteps) {
  const double dX = rect.CountryX(iX), dY = rect.CountryY(iY);
  const double dScale = std::clamp(rect.dScale * std::pow(STEP, iSteps), dFitScale, std::max(dFitScale, MAX_SCALE));
  // The point under the cursor stays under it.
  rect.dScale = dScale;
  rect.dLeft = dX - iX / dScale;
  rect.dTop = dY - iY / dScale;
  if (dScale == dFitScale) Reset();
  Clamp();
}

void CViewZoom::Pan(int iDx, int iDy) {
  rect.dLeft -= iDx / rect.dScale;
  rect.dTop -= iDy / rect.dScale;
  Clamp();
}

// Each side: within the country while the view is narrower than it.
void CViewZoom::Clamp() {
  const double dWide = rect.iWidth / rect.dScale, dHigh = rect.iHeight / rect.dScale;
  rect.dLeft = dWide < dCountrySize ? std::clamp(rect.dLeft, 0.0, dCountrySize - dWide) : 0.0;
  rect.dTop = dHigh < dCountrySize ? std::clamp(rect.dTop, 0.0, dCountrySize - dHigh) : 0.0;
}
