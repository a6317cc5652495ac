// The cost of a study's video, frame by frame: BM_VideoPicture draws the window's picture of a
// tick (100,000 humans in 9 cities, the panel on) as the video does, BM_VideoEncode prepares,
// converts and encodes such pictures into a file of each format, one frame per iteration. The
// pictures are those of a real run of the engine (ticks 2 apart, the humans walking, an outbreak
// under way), drawn once and then encoded in turn. Side of the picture: 800 and 1,600 pixels.
// cpu_ms_per_frame counts every thread of the process (the encoders have their own); run with
// OMP_WAIT_POLICY=passive, or OpenMP's threads count the time they spin waiting for the next loop.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "study/cli/StudyRun.h"
#include "study/model/StudyEngine.h"
#include "study/model/StudyState.h"
#include "study/output/Reproduction.h"
#include "study/video/VideoEncoder.h"
#include "study/window/CountHistory.h"
#include "study/window/FrameMaker.h"
#include "study/window/StudyControl.h"
#include "study/window/StudyFrame.h"
#include "study/window/StudySnapshot.h"
#include "study/window/StudyView.h"
#include "world/Country.h"

namespace {

const long kHumans = 100000;
const int kPictures = 24;

// A run of the engine and a view that draws its ticks, one world per picture side.
struct SBenchRun {
  SStudyState state;
  std::unique_ptr<CStudyEngine> pEngine;
  CStudySnapshot snapshot;
  CCountHistory history;
  CStudyControl control{4.0};
  std::unique_ptr<CStudyView> pView;
  CFrameMaker frameMaker;
  CReproduction reproduction;  // none: the panel shows no R, as at a run's start
  std::vector<std::vector<uint32_t>> vPictures;

  explicit SBenchRun(int iSide) {
    glb.PropertyBag.RemoveProperties(nullptr, nullptr);
    glb.PropertyBag.SetValueLong("Country", "Size", iSide);
    glb.PropertyBag.SetValueString("City", "CitiesAmount", "9");
    glb.PropertyBag.SetValueLong("Country", "Population", kHumans);
    glb.PropertyBag.SetValueString("Country", "FamilyUnit", "4");
    glb.PropertyBag.SetValueString("Country", "RateOtherCities", "10");
    glb.PropertyBag.SetValueLong("Country", "StartSick", 2000);
    CCountry land;
    if (land.SetCities() != ERR_NOERROR || land.SetPopulation(uint64_t{1}) != ERR_NOERROR ||
        land.SetLivingStatuses() != ERR_NOERROR) {
      abort();
    }
    SStudyViewSetup setup;
    for (CCity* pCity : *land.GetCityVectorPointer()) {
      setup.vCities.push_back({pCity->GetCityX(), pCity->GetCityY(), pCity->GetCitySize()});
    }
    LoadStudyState(&land, static_cast<float>(iSide), &state);
    SStudyModel model;
    model.u64Seed = 7;
    model.u64TicksPerCycle = 16;
    model.fTravelSeconds = 0.4f;
    model.fInfectionRate = 2.0f;
    model.u64MaxTicks = 2000000000ULL;
    pEngine.reset(new CStudyEngine(model, SMeasureSettings(), &state, 2));
    setup.pSnapshot = &snapshot;
    setup.pHistory = &history;
    setup.pControl = &control;
    setup.fCountrySize = static_cast<float>(iSide);
    pView.reset(new CStudyView(setup));
    pView->Construct(iSide, iSide, 1, 1);
    pView->FitView();
    // Ticks 8 to 54: the first walk to work and the next, every other tick a picture.
    for (int t = 0; t < 8; ++t) NextTick();
    for (int i = 0; i < kPictures; ++i) {
      NextTick();
      NextTick();
      vPictures.push_back(Draw());
    }
  }
  void NextTick() { history.Append(pEngine->Tick()); }
  std::vector<uint32_t> Draw() {
    MakeStudyFrame(*pEngine, reproduction, pView->ViewRect(), &frameMaker, &snapshot.Back());
    snapshot.Publish();
    pView->DrawFrame();
    const uint32_t* pData = pView->GetDrawTargetData();
    return std::vector<uint32_t>(pData, pData + static_cast<size_t>(pView->ScreenWidth()) * pView->ScreenHeight());
  }
};

// CPU seconds of the whole process so far, every thread's (the encoders have threads of their own).
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double FileMegabytes(const std::string& strPath) {
  struct stat info;
  return stat(strPath.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / 1e6 : 0.0;
}

SBenchRun& Run(int iSide) {
  static std::map<int, std::unique_ptr<SBenchRun>> mapRuns;
  std::unique_ptr<SBenchRun>& pRun = mapRuns[iSide];
  if (!pRun) pRun.reset(new SBenchRun(iSide));
  return *pRun;
}

void BM_VideoPicture(benchmark::State& state) {
  SBenchRun& run = Run(static_cast<int>(state.range(0)));
  const double dCpuBefore = ProcessCpuSeconds();
  for (auto _ : state) benchmark::DoNotOptimize(run.Draw().data());
  state.counters["cpu_ms_per_frame"] =
      (ProcessCpuSeconds() - dCpuBefore) * 1e3 / static_cast<double>(state.iterations());
}

void BM_VideoEncode(benchmark::State& state, VIDEOFORMAT eFormat) {
  const int iSide = static_cast<int>(state.range(0));
  SBenchRun& run = Run(iSide);
  SVideoSetup setup;
  setup.strPath = "/tmp/morvex-bench-video-" + std::to_string(getpid()) + "." + VideoEnding(eFormat);
  setup.eFormat = eFormat;
  setup.iWidth = setup.iHeight = iSide;
  CVideoEncoder encoder;
  std::string strProblem;
  if (encoder.Open(setup, &strProblem) != ERR_NOERROR) {
    state.SkipWithError(strProblem.c_str());
    return;
  }
  size_t i = 0;
  const double dCpuBefore = ProcessCpuSeconds();
  std::vector<uint8_t> vInput;
  for (auto _ : state) {
    encoder.Prepare(run.vPictures[i++ % run.vPictures.size()].data(), &vInput);
    encoder.Encode(vInput.data(), &strProblem);
  }
  encoder.Close(&strProblem);
  state.counters["cpu_ms_per_frame"] =
      (ProcessCpuSeconds() - dCpuBefore) * 1e3 / static_cast<double>(state.iterations());
  state.counters["MB_per_frame"] = FileMegabytes(setup.strPath) / static_cast<double>(state.iterations());
  unlink(setup.strPath.c_str());
}

}  // namespace

BENCHMARK(BM_VideoPicture)->Arg(800)->Arg(1600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VideoEncode, mp4, VIDEO_MP4)->Arg(800)->Arg(1600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VideoEncode, webm, VIDEO_WEBM)->Arg(800)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VideoEncode, gif, VIDEO_GIF)->Arg(800)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
