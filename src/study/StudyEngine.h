// CStudyEngine: the outbreak in simulated time. One tick is a quarter of a simulated second:
// the movement switch and step of the normal run (the tick in place of the frame time), then a
// sickness step for every sick human (death, infection of the healthy closer than 3 units, end of
// the sickness), then incubation and immunity. Every change of a tick is computed from the state
// at its start and from counter-based draws, so a tick is a pure function of the previous state,
// the seed and the settings: any number of threads gives the same result.
//
// Threads: one thread (the engine's) calls everything; Tick shares its loops over the model's
// threads with OpenMP, each loop writing only the indices it owns.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "study/Measures.h"
#include "study/SpatialGrid.h"
#include "study/StudyCounts.h"
#include "study/StudySettings.h"
#include "study/StudyState.h"

class CStudyEngine {
 public:
  // The state is the engine's from now on; uThreads >= 1.
  CStudyEngine(const SStudyModel& model, const SMeasureSettings& measures, SStudyState* pState, unsigned uThreads);
  CStudyEngine(const CStudyEngine&) = delete;
  CStudyEngine& operator=(const CStudyEngine&) = delete;

  // Advances one tick and returns its counts.
  const SStudyCounts& Tick();

  uint64_t CurrentTick() const { return u64Tick; }
  uint64_t CurrentCycle() const { return u64Tick / model.u64TicksPerCycle; }
  bool AtCycleEnd() const { return u64Tick % model.u64TicksPerCycle == 0; }
  const SStudyCounts& Counts() const { return counts; }
  const SStudyModel& Model() const { return model; }
  const SStudyState& State() const { return *pState; }
  unsigned Threads() const { return uThreads; }
  // The measures in force after the last tick (bits of MEASURE).
  unsigned ActiveMeasures() const { return measures.Active(); }
  const CMeasures& Measures() const { return measures; }

  // Humans per status and home city (cities x 5, in the order of STUDYSTATUS).
  void CountCities(std::vector<std::array<uint64_t, 5>>* pCounts) const;

 private:
  void Move();
  void DecideOwnChanges();
  void Spread();
  void Commit();
  void CountAll();

  SStudyModel model;
  CMeasures measures;
  SStudyState* pState;
  unsigned uThreads;
  uint64_t u64Tick = 0;
  SStudyCounts counts;
  CSpatialGrid grid;
  bool bGridCurrent = false;
  std::vector<uint8_t> vNext;                  // each human's status at the end of the tick, infections aside
  std::unique_ptr<std::atomic<uint8_t>[]> pInfected;  // set by any sick neighbour whose draw hit
};
