#include "view/StudyView.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "frame/Clock.h"
#include "frame/Helper.h"
#include "study/CountHistory.h"
#include "study/StatusPalette.h"
#include "study/StudyControl.h"
#include "study/StudySnapshot.h"
#include "world/Humans.h"

namespace {

// The study window needs no more frames than a screen shows; the rest of the machine is the engine's.
constexpr int FRAME_RATE_LIMIT = 60;
// Slowest and fastest speeds that + and - reach, in ticks per second.
constexpr double MIN_SPEED = 1.0 / 64.0;
constexpr double MAX_SPEED = 65536.0;

olc::Pixel PixelOfStatus(uint8_t uStatus) {
  static const STUDYSTATUS kByLivingStatus[6] = {STUDY_DEAD,     STUDY_HEALTHY, STUDY_CURED,
                                                 STUDY_INFECTED, STUDY_SICK,    STUDY_DEAD};
  const SRgb& rgb = STATUS_COLOURS[kByLivingStatus[uStatus <= DEAD ? uStatus : 0]];
  return olc::Pixel(rgb.r, rgb.g, rgb.b);
}

// As in the normal run: the sick (and the cured, still weak) are the larger dots.
int RadiusOfStatus(uint8_t uStatus) { return (uStatus == SICK || uStatus == CURED) ? 2 : 1; }

int ToPixel(double d) {
  if (std::isnan(d) || d <= -2.0e9) return -2000000000;
  return d >= 2.0e9 ? 2000000000 : static_cast<int>(d);
}

}  // namespace

CStudyView::CStudyView(const SStudyViewSetup& setupIn)
    : setup(setupIn), history(STUDY_COUNT_SERIES, COUNT_HISTORY_ENTRIES), bOverlay(setupIn.bPanel) {
  sAppName = "Morvex";
  sWindowTitle = "Morvex - Study - seed " + std::to_string(setup.u64Seed);
  iFrameRateLimit = FRAME_RATE_LIMIT;
}

bool CStudyView::OnUserCreate() {
  Clear(olc::BLACK);
  return true;
}

bool CStudyView::OnUserUpdate(float) {
  if (bClose || setup.pControl->StopRequested()) return false;
  if (setup.lDurationSeconds < ElapsedSeconds(glb.ptStartTime, LocalNow())) return false;
  DrawFrame();
  if (bSaveRequested) {
    bSaveRequested = false;
    SavePicture();
  }
  return true;
}

void CStudyView::DrawFrame() {
  const SStudyFrame* pLatest = setup.pSnapshot->Latest();
  if (pLatest != nullptr) pFrame = pLatest;
  if (setup.pHistory != nullptr) setup.pHistory->CopyIfLonger(&history);
  Clear(olc::BLACK);
  DrawCities();
  if (pFrame == nullptr) return;
  u64ShownTick = pFrame->u64Tick;
  DrawHumans();
  if (bOverlay) {
    // The curve ends at the tick shown, even when the history has run ahead of the picture.
    overlay.Draw(GetDrawTargetData(), ScreenWidth(), ScreenHeight(), OverlayInfo(), history, pFrame->u64Tick + 1);
  }
}

void CStudyView::DrawCities() {
  for (const SCityRect& city : setup.vCities) {
    const int iX = ToPixel(city.fX), iSide = ToPixel(city.fSize);
    FillRect(iX, ToPixel(city.fY), iSide, iSide, olc::DARK_YELLOW);
    FillRect(iX, ToPixel(static_cast<double>(city.fY) + 0.5 * static_cast<double>(city.fSize)), iSide,
             ToPixel(0.5 * static_cast<double>(city.fSize)), olc::DARK_CYAN);
  }
}

void CStudyView::DrawHumans() {
  const size_t uHumans = pFrame->vStatus.size();
  for (size_t i = 0; i < uHumans; ++i) {
    const uint8_t uStatus = pFrame->vStatus[i];
    FillCircle(pFrame->vPixelX[i], pFrame->vPixelY[i], RadiusOfStatus(uStatus), PixelOfStatus(uStatus));
  }
}

SOverlayInfo CStudyView::OverlayInfo() const {
  SOverlayInfo info;
  info.u64Seed = setup.u64Seed;
  info.u64Tick = pFrame->u64Tick;
  info.u64TicksPerCycle = setup.u64TicksPerCycle;
  info.dSpeed = setup.pControl->Speed();
  info.bPaused = setup.pControl->Paused();
  info.bEnded = setup.pControl->Ended();
  info.counts = pFrame->counts;
  if (setup.pDescribeMeasures != nullptr)
    info.strMeasures = setup.pDescribeMeasures(pFrame->uMeasures, setup.pMeasureContext);
  return info;
}

void CStudyView::OnKeyPressed(olc::Key key) {
  CStudyControl* pControl = setup.pControl;
  const double dSpeed = pControl->Speed();
  switch (key) {
    case olc::SPACE:
      pControl->SetPaused(!pControl->Paused());
      break;
    case olc::PLUS:
      if (dSpeed > 0.0) pControl->SetSpeed(std::min(MAX_SPEED, dSpeed * 2.0));
      break;
    case olc::MINUS:
      if (dSpeed > 0.0) pControl->SetSpeed(std::max(MIN_SPEED, dSpeed / 2.0));
      break;
    case olc::O:
      bOverlay = !bOverlay;
      break;
    case olc::S:
      bSaveRequested = true;
      break;
    case olc::Q:
    case olc::ESCAPE:
      bClose = true;
      break;
    default:
      break;
  }
}

std::string CStudyView::FrameRateTitle(int iFramesLastSecond) {
  return sWindowTitle + " - tick " + std::to_string(u64ShownTick) + " - FPS: " + std::to_string(iFramesLastSecond);
}

// The picture as the window shows it, in the current folder, named after the tick.
void CStudyView::SavePicture() {
  char szName[64];
  snprintf(szName, sizeof(szName), "morvex-tick-%06llu.png", static_cast<unsigned long long>(u64ShownTick));
  cairo_surface_t* pSurface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(GetDrawTargetData()), CAIRO_FORMAT_RGB24,
                                          ScreenWidth(), ScreenHeight(), ScreenWidth() * 4);
  const cairo_status_t eStatus = cairo_surface_write_to_png(pSurface, szName);
  cairo_surface_destroy(pSurface);
  if (eStatus == CAIRO_STATUS_SUCCESS) {
    printf("Saved the window's picture of tick %llu as %s\n", static_cast<unsigned long long>(u64ShownTick), szName);
  } else {
    printf("Could not save the window's picture as %s: %s\n", szName, cairo_status_to_string(eStatus));
  }
  fflush(stdout);
}
