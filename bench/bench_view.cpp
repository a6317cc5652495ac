// One frame of the view: OnUserUpdate (clear, cities, a locked read of every human and its dot)
// plus the presentation of the picture to a window on a private Xvfb. Frames per second are the
// "frames/s" counter. BM_ViewDrawOnly times OnUserUpdate alone, without a window. The floor
// frames draw the same picture with the simplest loops: BM_FloorLockedReads reads each human
// through its two locked accessors as the view must, BM_FloorPlainArrays from plain arrays of
// positions and statuses (what no lock costs). BM_StudyViewDraw times the study window's frame
// (from a published tick), with its panel (argument 1) and without (0).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/Helper.h"
#include "study/window/CountHistory.h"
#include "study/window/StudyControl.h"
#include "study/window/StudySnapshot.h"
#include "study/window/StudyView.h"
#include "view/PhysicalEngine.h"
#include "world/Country.h"

namespace {

// A country built by the program's own generator (16 cities, families of 4), then put in the
// state of a run in full swing: every other human at work, 15 in 100 sick, 5 dead.
struct SBenchWorld {
  CCountry country;
  SBenchWorld(int iScreen, long lHumans) {
    glb.PropertyBag.RemoveProperties(nullptr, nullptr);
    const std::string strSize = std::to_string(iScreen), strHumans = std::to_string(lHumans);
    glb.PropertyBag.SetValueString("Country", "Size", strSize.c_str());
    glb.PropertyBag.SetValueString("Country", "Population", strHumans.c_str());
    glb.PropertyBag.SetValueString("Country", "StartSick", "1");
    glb.PropertyBag.SetValueString("Country", "FamilyUnit", "4");
    glb.PropertyBag.SetValueString("Country", "RateOtherCities", "10");
    glb.PropertyBag.SetValueString("City", "CitiesAmount", "16");
    glb.PropertyBag.SetValueString("City", "Names", "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P");
    if (country.SetCities() != 0 || country.SetPopulation() != 0 || country.SetLivingStatuses() != 0) {
      fprintf(stderr, "bench_view: the world could not be built\n");
      exit(1);
    }
    size_t i = 0;
    for (CHuman* pHuman : *country.GetHumanVectorPointer()) {
      if (i % 2 == 1) {
        float fX = 0.0f, fY = 0.0f;
        pHuman->GetWork(&fX, &fY);
        pHuman->SetCurrentPos(fX, fY);
      }
      const size_t uDraw = (i * 7919) % 100;
      pHuman->SetLivingStatus(uDraw < 80 ? HEALTHY : uDraw < 95 ? SICK : DEAD);
      ++i;
    }
  }
};

// One world per size, built once for all repetitions.
SBenchWorld& World(int iScreen, long lHumans) {
  static std::map<std::pair<int, long>, std::unique_ptr<SBenchWorld>> mapWorlds;
  std::unique_ptr<SBenchWorld>& pWorld = mapWorlds[{iScreen, lHumans}];
  if (!pWorld) pWorld.reset(new SBenchWorld(iScreen, lHumans));
  return *pWorld;
}

void SetUpView(CPhysicsEngine& view, benchmark::State& state) {
  const int iScreen = static_cast<int>(state.range(0));
  SBenchWorld& world = World(iScreen, state.range(1));
  glb.PropertyBag.SetValueString("Parallel", "SimulationDuration", "1000000");
  if (view.Construct(iScreen, iScreen, 1, 1, false, false, false) != olc::OK ||
      !view.SetCityVector(world.country.GetCityVectorPointer()) ||
      !view.SetHumanVector(world.country.GetHumanVectorPointer())) {
    state.SkipWithError("the view could not be set up");
  }
}

// The kit's own frame loop runs the benchmark: each frame is one iteration, so an iteration's time
// covers OnUserUpdate, the presentation and the loop's check for a close request.
class CBenchView : public CPhysicsEngine {
 public:
  explicit CBenchView(benchmark::State& state) : state(state) {}
  bool OnUserUpdate(float fElapsedTime) override {
    if (!state.KeepRunning()) return false;
    return CPhysicsEngine::OnUserUpdate(fElapsedTime);
  }

 private:
  benchmark::State& state;
};

void BM_ViewFrame(benchmark::State& state) {
  CBenchView view(state);
  SetUpView(view, state);
  if (view.Start() != olc::OK) state.SkipWithError("no window");
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["humans"] = static_cast<double>(state.range(1));
}

void BM_ViewDrawOnly(benchmark::State& state) {
  CPhysicsEngine view;
  SetUpView(view, state);
  for (auto _ : state) benchmark::DoNotOptimize(view.OnUserUpdate(0.001f));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

olc::Pixel ColourOf(LIVINGSTATUS eStatus) {
  return eStatus == SICK || eStatus == CURED ? olc::RED : eStatus == DEAD ? olc::GREY : olc::GREEN;
}

void DrawCities(olc::PixelGameEngine& target, CCountry& country) {
  for (CCity* pCity : *country.GetCityVectorPointer()) {
    const int iX = static_cast<int>(pCity->GetCityX()), iY = static_cast<int>(pCity->GetCityY());
    const int iSide = static_cast<int>(pCity->GetCitySize());
    target.FillRect(iX, iY, iSide, iSide, olc::DARK_YELLOW);
    target.FillRect(iX, iY + iSide / 2, iSide, iSide / 2, olc::DARK_CYAN);
  }
}

void BM_FloorLockedReads(benchmark::State& state) {
  const int iScreen = static_cast<int>(state.range(0));
  SBenchWorld& world = World(iScreen, state.range(1));
  olc::PixelGameEngine target;
  target.Construct(iScreen, iScreen, 1, 1);
  for (auto _ : state) {
    target.Clear(olc::BLACK);
    DrawCities(target, world.country);
    for (CHuman* pHuman : *world.country.GetHumanVectorPointer()) {
      const LIVINGSTATUS eStatus = pHuman->GetLivingStatus();
      float fX, fY;
      pHuman->GetCurrentPos(&fX, &fY);
      target.FillCircle(static_cast<int>(fX), static_cast<int>(fY), eStatus == SICK || eStatus == CURED ? 2 : 1,
                        ColourOf(eStatus));
    }
  }
}

void BM_FloorPlainArrays(benchmark::State& state) {
  const int iScreen = static_cast<int>(state.range(0));
  SBenchWorld& world = World(iScreen, state.range(1));
  std::vector<int> vX, vY;
  std::vector<LIVINGSTATUS> vStatus;
  for (CHuman* pHuman : *world.country.GetHumanVectorPointer()) {
    float fX, fY;
    pHuman->GetCurrentPos(&fX, &fY);
    vX.push_back(static_cast<int>(fX));
    vY.push_back(static_cast<int>(fY));
    vStatus.push_back(pHuman->GetLivingStatus());
  }
  olc::PixelGameEngine target;
  target.Construct(iScreen, iScreen, 1, 1);
  for (auto _ : state) {
    target.Clear(olc::BLACK);
    DrawCities(target, world.country);
    for (size_t i = 0; i < vX.size(); ++i) {
      target.FillCircle(vX[i], vY[i], vStatus[i] == SICK || vStatus[i] == CURED ? 2 : 1, ColourOf(vStatus[i]));
    }
  }
}

// The study window's frame of a tick of the same world, published as the engine does.
void BM_StudyViewDraw(benchmark::State& state) {
  const int iScreen = static_cast<int>(state.range(0));
  SBenchWorld& world = World(iScreen, state.range(1));
  std::vector<CHuman*>& vHumans = *world.country.GetHumanVectorPointer();
  CStudySnapshot snapshot;
  CCountHistory history;
  CStudyControl control(4.0);
  SStudyFrame& frame = snapshot.Back();
  for (size_t i = 0; i < vHumans.size(); ++i) {
    float fX, fY;
    vHumans[i]->GetCurrentPos(&fX, &fY);
    frame.vDotX.push_back(fX);
    frame.vDotY.push_back(fY);
    frame.vDotStatus.push_back(static_cast<uint8_t>(vHumans[i]->GetLivingStatus()));
  }
  SStudyCounts counts;
  counts.u64Healthy = vHumans.size();
  for (int t = 0; t < 4000; ++t) history.Append(counts);  // a long run's curve
  frame.u64Tick = 3999;
  frame.counts = counts;
  snapshot.Publish();
  SStudyViewSetup setup;
  for (CCity* pCity : *world.country.GetCityVectorPointer()) {
    setup.vCities.push_back({pCity->GetCityX(), pCity->GetCityY(), pCity->GetCitySize()});
  }
  setup.fCountrySize = static_cast<float>(iScreen);
  setup.pSnapshot = &snapshot;
  setup.pHistory = &history;
  setup.pControl = &control;
  CStudyView view(setup);
  view.Construct(iScreen, iScreen, 1, 1);
  if (state.range(2) == 0) view.OnKeyPressed(olc::O);
  uint64_t u64Tick = 0;
  for (auto _ : state) {
    // A new tick every frame, as at full speed: the panel is drawn anew each time.
    control.SetSpeed(static_cast<double>(++u64Tick % 64));
    view.DrawFrame();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Sizes(benchmark::internal::Benchmark* pBenchmark) {
  pBenchmark->Args({800, 10000})
      ->Args({800, 100000})
      ->Args({1000, 1000000})
      ->UseRealTime()
      ->MinTime(2.0)
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ViewFrame)->Apply(Sizes);
BENCHMARK(BM_ViewDrawOnly)->Apply(Sizes);
BENCHMARK(BM_FloorLockedReads)->Apply(Sizes);
BENCHMARK(BM_FloorPlainArrays)->Apply(Sizes);
BENCHMARK(BM_StudyViewDraw)
    ->Args({800, 100000, 1})
    ->Args({800, 100000, 0})
    ->Args({1000, 1000000, 1})
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// A private X server for the whole program, so the figures do not depend on the desktop.
class CBenchXvfb {
 public:
  CBenchXvfb() {
    int fd[2];
    if (pipe(fd) != 0) return;
    iPid = fork();
    if (iPid == 0) {
      close(fd[0]);
      const int iNull = open("/dev/null", O_RDWR);
      dup2(iNull, STDOUT_FILENO);
      dup2(iNull, STDERR_FILENO);
      const std::string strFd = std::to_string(fd[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", strFd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fd[1]);
    std::string strNumber;
    char c;
    pollfd poller = {fd[0], POLLIN, 0};
    while (poll(&poller, 1, 20000) > 0 && read(fd[0], &c, 1) == 1 && c != '\n') strNumber += c;
    close(fd[0]);
    if (!strNumber.empty()) strDisplay = ":" + strNumber;
  }
  ~CBenchXvfb() {
    if (iPid > 0) {
      kill(iPid, SIGTERM);
      waitpid(iPid, nullptr, 0);
    }
  }
  const std::string& Display() const { return strDisplay; }

 private:
  pid_t iPid = -1;
  std::string strDisplay;
};

}  // namespace

int main(int argc, char** argv) {
  CBenchXvfb xvfb;
  if (xvfb.Display().empty()) {
    fprintf(stderr, "bench_view: Xvfb could not be started\n");
    return 1;
  }
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  // Morvex always runs several threads, and the C library's mutexes are cheaper in a process with
  // a single thread: a parked thread keeps the drawing-only figures honest.
  std::mutex mtxPark;
  std::condition_variable cvPark;
  bool bDone = false;
  std::thread parked([&] {
    std::unique_lock<std::mutex> lock(mtxPark);
    cvPark.wait(lock, [&] { return bDone; });
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  {
    std::lock_guard<std::mutex> lock(mtxPark);
    bDone = true;
  }
  cvPark.notify_one();
  parked.join();
  return 0;
}
