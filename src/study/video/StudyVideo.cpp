#include "study/video/StudyVideo.h"

#include <algorithm>

#include "frame/Management.h"
#include "study/model/StatusPalette.h"
#include "study/model/StudyEngine.h"
#include "study/video/VideoLibrary.h"
#include "study/window/StudyFrame.h"

namespace {

// Ticks that may wait for the drawing thread, one of them being drawn.
constexpr size_t TICKS_QUEUED = 3;

uint32_t WordOf(const olc::Pixel& p) { return 0xFF000000u | uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b; }

// The colours of the map, which a GIF's palette holds whatever its first picture shows.
std::vector<uint32_t> MapColours() {
  std::vector<uint32_t> vColours = {WordOf(olc::BLACK), WordOf(olc::DARK_YELLOW), WordOf(olc::DARK_CYAN)};
  for (const SRgb& rgb : STATUS_COLOURS) vColours.push_back(WordOf(olc::Pixel(rgb.r, rgb.g, rgb.b)));
  return vColours;
}

// The panel's measures come in words from the tick they belong to.
std::string MeasuresShown(unsigned, void* pContext) { return *static_cast<const std::string*>(pContext); }

}  // namespace

CStudyVideo::~CStudyVideo() {
  StopDrawing();
  std::string strIgnored;
  if (pWriter) pWriter->Close(&strIgnored);
}

bool CStudyVideo::CanWrite(const SVideoSettings& video, std::string* pProblem) {
  std::string strWhy;
  if (video.strPath.empty() || CVideoLibrary::HasEncoder(video.eFormat, &strWhy)) return true;
  *pProblem = "Study/Video " + video.strPath + ": " + strWhy;
  return false;
}

long CStudyVideo::Open(const SStudyVideoSetup& setupIn, std::string* pProblem) {
  setup = setupIn;
  const size_t uDrawers = std::max(1u, setup.uDrawers);
  for (size_t d = 0; d < uDrawers; ++d) {
    std::unique_ptr<SDrawer> pDrawer(new SDrawer);
    SStudyViewSetup view;
    view.vCities = setup.vCities;
    view.fCountrySize = setup.fCountrySize;
    view.pSnapshot = &pDrawer->snapshot;
    view.pHistory = &pDrawer->history;
    view.pControl = &pDrawer->control;
    view.u64Seed = setup.u64Seed;
    view.u64TicksPerCycle = setup.u64TicksPerCycle;
    view.pDescribeMeasures = MeasuresShown;
    view.pMeasureContext = &pDrawer->strMeasuresShown;
    view.bPanel = setup.video.bPanel;
    view.bTesting = setup.bTesting;
    view.bSpeed = false;
    pDrawer->pView.reset(new CStudyView(view));
    if (pDrawer->pView->Construct(setup.iScreen, setup.iScreen, 1, 1, false, false, false) != olc::OK) {
      *pProblem = "cannot create " + setup.video.strPath + ": no memory for its pictures";
      return STUDY_FILE_CREATE;
    }
    pDrawer->pView->FitView();
    wholeCountry = pDrawer->pView->ViewRect();
    vDrawers.push_back(std::move(pDrawer));
  }
  const SVideoSetup file{setup.video.strPath,          setup.video.eFormat, setup.iScreen,        setup.iScreen,
                         setup.video.iFramesPerSecond, MapColours(),        setup.iEncoderThreads};
  pWriter = CVideoLibrary::MakeWriter(pProblem);
  if (!pWriter) {
    *pProblem = "cannot create " + setup.video.strPath + ": " + *pProblem;
    return STUDY_FILE_CREATE;
  }
  const long lResult = pWriter->Open(file, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  for (size_t i = 0; i < TICKS_QUEUED + uDrawers - 1; ++i) vFree.emplace_back(new STick);
  for (size_t d = 0; d < uDrawers; ++d) vDrawers[d]->thread = std::thread([this, d] { DrawQueued(d); });
  return ERR_NOERROR;
}

bool CStudyVideo::Capture(const CStudyEngine& engine, const CReproduction& reproduction, double dSpeed, bool bLast,
                          std::string* pProblem) {
  if (pWriter->Failed()) {
    *pProblem = pWriter->Problem();
    return false;
  }
  const uint64_t u64Tick = engine.CurrentTick();
  if (u64Tick >= u64CountedTicks) {
    vCounts.push_back(engine.Counts());
    u64CountedTicks = u64Tick + 1;
    bFramed = false;
  }
  if (!bFramed && (bLast || u64Tick % setup.video.u64TicksPerFrame == 0)) PushFrame(engine, reproduction, dSpeed);
  return true;
}

long CStudyVideo::Finish(std::string* pProblem) {
  StopDrawing();
  return pWriter->Close(pProblem);
}

// The tick's data into a free slot (waiting for one while the drawing is behind), then queued.
void CStudyVideo::PushFrame(const CStudyEngine& engine, const CReproduction& reproduction, double dSpeed) {
  std::unique_ptr<STick> pTick;
  {
    std::unique_lock<std::mutex> lock(mtxTicks);
    cvFree.wait(lock, [this] { return !vFree.empty(); });
    pTick = std::move(vFree.back());
    vFree.pop_back();
  }
  MakeStudyFrame(engine, reproduction, wholeCountry, &frameMaker, &pTick->frame);
  pTick->vCounts.swap(vCounts);
  vCounts.clear();
  pTick->strMeasures =
      setup.pDescribeMeasures != nullptr ? setup.pDescribeMeasures(engine.ActiveMeasures(), setup.pMeasureContext) : "";
  pTick->dSpeed = dSpeed;
  pTick->uPassed = 0;
  {
    std::lock_guard<std::mutex> lock(mtxTicks);
    vReady.push_back(std::move(pTick));
  }
  cvReady.notify_all();
  bFramed = true;
}

// A drawing thread: every queued tick's counts taken into its curve, in order, and every
// uDrawers-th frame from its own on drawn and handed to the writer, until the end is asked for and
// nothing is queued. Once the file has failed, ticks are only passed.
void CStudyVideo::DrawQueued(size_t uDrawer) {
  SDrawer& drawer = *vDrawers[uDrawer];
  for (uint64_t u64Frame = 0;; ++u64Frame) {
    STick* pTick = WaitForFrame(u64Frame);
    if (pTick == nullptr) return;
    for (const SStudyCounts& counts : pTick->vCounts) drawer.history.Append(counts);
    if (u64Frame % vDrawers.size() == uDrawer) {
      HandOver(u64Frame, pWriter->Failed() ? nullptr : Draw(&drawer, pTick), &drawer);
    }
    Passed(pTick);
  }
}

CStudyVideo::STick* CStudyVideo::WaitForFrame(uint64_t u64Frame) {
  std::unique_lock<std::mutex> lock(mtxTicks);
  cvReady.wait(lock, [&] { return u64Frame < u64FirstReady + vReady.size() || bEnding; });
  if (u64Frame >= u64FirstReady + vReady.size()) return nullptr;
  return vReady[static_cast<size_t>(u64Frame - u64FirstReady)].get();
}

void CStudyVideo::HandOver(uint64_t u64Frame, const uint32_t* pPixels, SDrawer* pDrawer) {
  // Beside the other drawers; only the handing over goes in turn.
  if (pPixels != nullptr) pWriter->Prepare(pPixels, &pDrawer->vPrepared);
  {
    std::unique_lock<std::mutex> lock(mtxTicks);
    cvTurn.wait(lock, [&] { return u64HandedOver == u64Frame; });
  }
  // Only this drawer hands over now: the writer takes the frames in order.
  if (pPixels != nullptr) pWriter->AddPrepared(&pDrawer->vPrepared);
  {
    std::lock_guard<std::mutex> lock(mtxTicks);
    ++u64HandedOver;
  }
  cvTurn.notify_all();
}

void CStudyVideo::Passed(STick* pTick) {
  bool bFreed = false;
  {
    std::lock_guard<std::mutex> lock(mtxTicks);
    ++pTick->uPassed;
    while (!vReady.empty() && vReady.front()->uPassed == vDrawers.size()) {
      vFree.push_back(std::move(vReady.front()));
      vReady.pop_front();
      ++u64FirstReady;
      bFreed = true;
    }
  }
  if (bFreed) cvFree.notify_one();
}

// The picture of the tick as the window draws it: the curve from every tick's counts up to it.
const uint32_t* CStudyVideo::Draw(SDrawer* pDrawer, STick* pTick) {
  std::swap(pDrawer->snapshot.Back(), pTick->frame);
  pDrawer->snapshot.Publish();
  pDrawer->control.SetSpeed(pTick->dSpeed);
  pDrawer->strMeasuresShown = pTick->strMeasures;
  pDrawer->pView->DrawFrame();
  return pDrawer->pView->GetDrawTargetData();
}

void CStudyVideo::StopDrawing() {
  {
    std::lock_guard<std::mutex> lock(mtxTicks);
    bEnding = true;
  }
  cvReady.notify_all();
  for (std::unique_ptr<SDrawer>& pDrawer : vDrawers) {
    if (pDrawer->thread.joinable()) pDrawer->thread.join();
  }
}
