// A study's saved state at the scale of a million humans: saving (the sections made, compressed
// and written to a file) and loading (read, checked, unpacked into the arrays), after 40 cycles of
// an outbreak with every measure on, so the arrays hold what a run's do. Reports the bytes a human
// on disk. The files' rows are left out: they grow with the run, not with the humans.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "study/model/StudyEngine.h"
#include "study/model/StudyWorld.h"
#include "study/state/StateFile.h"
#include "study/state/StudyCheckpoint.h"
#include "world/Country.h"

namespace {

constexpr long HUMANS = 1000000;
const char* const kFile = "/tmp/morvex-bench-state.bin";

SMeasureSettings EveryMeasure() {
  SMeasureSettings m;
  m.dIsolateSick = 30.0;
  m.bStopCommute = true;
  m.dStopCommuteAbove = 1.0;
  m.bCloseWork = true;
  m.dCloseWorkAbove = 2.0;
  m.dCloseWorkShare = 25.0;
  m.bVaccinate = true;
  m.u64VaccinateFromCycle = 10;
  m.u64VaccinatePerCycle = 20000;
  return m;
}

// The million of examples/study.conf's kind (9 cities, families of 4), 40 cycles into its outbreak.
struct SRun {
  SStudyState state;
  std::unique_ptr<CStudyEngine> pEngine;
};
SRun& Run() {
  static SRun* pRun = [] {
    glb.PropertyBag.RemoveProperties(nullptr, nullptr);
    glb.PropertyBag.SetValueString("Country", "Size", "1600");
    glb.PropertyBag.SetValueLong("City", "CitiesAmount", 9);
    glb.PropertyBag.SetValueLong("Country", "Population", HUMANS);
    glb.PropertyBag.SetValueString("Country", "FamilyUnit", "4");
    glb.PropertyBag.SetValueString("Country", "RateOtherCities", "10");
    glb.PropertyBag.SetValueLong("Country", "StartSick", 500);
    CCountry land;
    SRun* p = new SRun;
    std::string strProblem;
    if (land.SetCities() != ERR_NOERROR ||
        BuildStudyWorld(&land, &glb.PropertyBag, 1, 1600.0f, &p->state, &strProblem) != ERR_NOERROR) {
      abort();
    }
    SStudyModel model;
    model.u64Seed = 7;
    model.u64TicksPerCycle = 16;
    model.fTravelSeconds = 0.4f;
    model.fInfectionRate = 2.0f;
    model.fDeathRate = 0.1f;
    model.u64SickTicks = 48;
    model.u64IncubationTicks = 16;
    model.i64ImmuneTicks = 480;
    model.u64MaxTicks = 1000000;
    p->pEngine.reset(new CStudyEngine(model, EveryMeasure(), &p->state, 2));
    for (int t = 0; t < 40 * 16; ++t) p->pEngine->Tick();
    return p;
  }();
  return *pRun;
}

void Save(const CStudyEngine& engine) {
  std::vector<SStateSection> vSections;
  SaveEngineSections(engine, SettingsText(glb.PropertyBag), &vSections);
  const std::string strFile = WriteStateFile(vSections, 2);
  FILE* pFile = fopen(kFile, "wb");
  if (pFile == nullptr || fwrite(strFile.data(), 1, strFile.size(), pFile) != strFile.size() || fflush(pFile) != 0 ||
      fsync(fileno(pFile)) != 0 || fclose(pFile) != 0) {
    abort();
  }
}

void BM_SaveState(benchmark::State& benchState) {
  const CStudyEngine& engine = *Run().pEngine;
  for (auto _ : benchState) Save(engine);
  std::ifstream file(kFile, std::ios::binary | std::ios::ate);
  benchState.counters["bytes_per_human"] = static_cast<double>(file.tellg()) / static_cast<double>(HUMANS);
}

void BM_LoadState(benchmark::State& benchState) {
  Save(*Run().pEngine);
  for (auto _ : benchState) {
    std::ifstream file(kFile, std::ios::binary);
    const std::string strFile((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<SStateSection> vSections;
    SStudyState state;
    SEngineResume resume;
    std::string strSettings, strProblem;
    if (ReadStateFile(strFile, kFile, &vSections, &strProblem) != ERR_NOERROR ||
        LoadEngineSections(vSections, kFile, &state, &resume, &strSettings, &strProblem) != ERR_NOERROR) {
      abort();
    }
    benchmark::DoNotOptimize(state.vStatus.data());
  }
}

// What a run's saves do on the engine's threads, which the next tick waits for: the small sections,
// and the humans' arrays made into the planes they are stored by, in the room the save before left.
void BM_SaveOnTheEnginesThreads(benchmark::State& benchState) {
  const CStudyEngine& engine = *Run().pEngine;
  SSaveRoom room;
  for (auto _ : benchState) {
    std::vector<SStateSection> vSections;
    TakeEngineSections(engine, "", &vSections, &room);
    benchmark::DoNotOptimize(vSections.data());
    for (SStateSection& section : vSections) room.vSpareBytes.push_back(std::move(section.strBytes));
  }
}

// With a CPU to spare for the packing: the small sections and a copy of the changing arrays, kept
// from save to save.
void BM_CopyOnTheEnginesThreads(benchmark::State& benchState) {
  const CStudyEngine& engine = *Run().pEngine;
  SHumansTaken taken;
  for (auto _ : benchState) {
    std::vector<SStateSection> vSections;
    TakeEngineCopy(engine, "", &vSections, &taken);
    benchmark::DoNotOptimize(taken.humans.vX.data());
  }
}

// Then on the packing thread: the humans' sections from the copy, on one thread.
void BM_SectionsFromTheCopy(benchmark::State& benchState) {
  const CStudyEngine& engine = *Run().pEngine;
  SHumansTaken taken;
  std::vector<SStateSection> vSmall;
  TakeEngineCopy(engine, "", &vSmall, &taken);
  SSaveRoom room;
  for (auto _ : benchState) {
    std::vector<SStateSection> vSections;
    AddTakenSections(taken, engine.State(), &vSections, &room);
    benchmark::DoNotOptimize(vSections.data());
    for (SStateSection& section : vSections) room.vSpareBytes.push_back(std::move(section.strBytes));
  }
}

// What they do on the packing thread, before writing: every section compressed and handed on
// piece by piece, the world's arrays packed by the first save.
void BM_SaveOnTheSavingThread(benchmark::State& benchState) {
  const CStudyEngine& engine = *Run().pEngine;
  WorldPacks world;
  std::vector<SStateSection> vTaken;
  SSaveRoom room;
  TakeEngineSections(engine, "", &vTaken, &room);
  {
    std::vector<SStateSection> vFirst = vTaken;
    AddWorldSections(engine.State(), &vFirst, &world);
  }
  for (auto _ : benchState) {
    std::vector<SStateSection> vMade = vTaken;  // the sections as taken on the engine's threads
    AddWorldSections(engine.State(), &vMade, &world);
    size_t uBytes = 0;
    WriteStateFile(vMade, 1, [&uBytes](const char*, size_t uCount) {
      uBytes += uCount;  // as the saver hands them to the file
      return true;
    });
    benchmark::DoNotOptimize(uBytes);
  }
}

// The yardstick: a cycle of the engine on two threads, 16 ticks, which a save every cycle is set against.
void BM_CycleOfTicks(benchmark::State& benchState) {
  CStudyEngine& engine = *Run().pEngine;
  for (auto _ : benchState) {
    for (int t = 0; t < 16; ++t) engine.Tick();
  }
}

}  // namespace

BENCHMARK(BM_SaveState)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadState)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveOnTheEnginesThreads)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyOnTheEnginesThreads)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SectionsFromTheCopy)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveOnTheSavingThread)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CycleOfTicks)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
