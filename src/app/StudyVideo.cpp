#include "app/StudyVideo.h"

#include "app/StudyRun.h"
#include "frame/Management.h"
#include "record/VideoLibrary.h"
#include "study/StatusPalette.h"
#include "study/StudyEngine.h"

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
  SStudyViewSetup view;
  view.vCities = setup.vCities;
  view.fCountrySize = setup.fCountrySize;
  view.pSnapshot = &snapshot;
  view.pHistory = &history;
  view.pControl = &control;
  view.u64Seed = setup.u64Seed;
  view.u64TicksPerCycle = setup.u64TicksPerCycle;
  view.pDescribeMeasures = MeasuresShown;
  view.pMeasureContext = &strMeasuresShown;
  view.bPanel = setup.video.bPanel;
  view.bTesting = setup.bTesting;
  pView.reset(new CStudyView(view));
  if (pView->Construct(setup.iScreen, setup.iScreen, 1, 1, false, false, false) != olc::OK) {
    *pProblem = "cannot create " + setup.video.strPath + ": no memory for its pictures";
    return STUDY_FILE_CREATE;
  }
  pView->FitView();
  wholeCountry = pView->ViewRect();
  const SVideoSetup file{setup.video.strPath, setup.video.eFormat,          setup.iScreen,
                         setup.iScreen,       setup.video.iFramesPerSecond, MapColours()};
  pWriter = CVideoLibrary::MakeWriter(pProblem);
  if (!pWriter) {
    *pProblem = "cannot create " + setup.video.strPath + ": " + *pProblem;
    return STUDY_FILE_CREATE;
  }
  const long lResult = pWriter->Open(file, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  for (size_t i = 0; i < TICKS_QUEUED; ++i) vFree.emplace_back(new STick);
  drawingThread = std::thread([this] { DrawQueued(); });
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
  {
    std::lock_guard<std::mutex> lock(mtxTicks);
    vReady.push_back(std::move(pTick));
  }
  cvReady.notify_one();
  bFramed = true;
}

// The drawing thread: each queued tick drawn and handed to the writer, in order, until the end is
// asked for and nothing is queued. Once the file has failed, ticks are only given back.
void CStudyVideo::DrawQueued() {
  for (;;) {
    std::unique_ptr<STick> pTick;
    {
      std::unique_lock<std::mutex> lock(mtxTicks);
      cvReady.wait(lock, [this] { return !vReady.empty() || bEnding; });
      if (vReady.empty()) return;
      pTick = std::move(vReady.front());
      vReady.pop_front();
    }
    if (!pWriter->Failed()) pWriter->AddFrame(Draw(pTick.get()));
    {
      std::lock_guard<std::mutex> lock(mtxTicks);
      vFree.push_back(std::move(pTick));
    }
    cvFree.notify_one();
  }
}

// The picture of the tick as the window draws it: the curve from every tick's counts up to it.
const uint32_t* CStudyVideo::Draw(STick* pTick) {
  for (const SStudyCounts& counts : pTick->vCounts) history.Append(counts);
  std::swap(snapshot.Back(), pTick->frame);
  snapshot.Publish();
  control.SetSpeed(pTick->dSpeed);
  strMeasuresShown = pTick->strMeasures;
  pView->DrawFrame();
  return pView->GetDrawTargetData();
}

void CStudyVideo::StopDrawing() {
  if (!drawingThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mtxTicks);
    bEnding = true;
  }
  cvReady.notify_one();
  drawingThread.join();
}
