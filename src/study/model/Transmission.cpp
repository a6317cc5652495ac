#include "study/model/Transmission.h"

namespace {

void AddByCycle(uint64_t u64Cycle, uint64_t u64Count, std::vector<std::pair<uint64_t, uint64_t>>* pByCycle) {
  for (auto& cycle : *pByCycle) {
    if (cycle.first == u64Cycle) {
      cycle.second += u64Count;
      return;
    }
  }
  pByCycle->emplace_back(u64Cycle, u64Count);
}

}  // namespace

void SInfectionTally::Add(uint64_t u64Tick, uint64_t u64TicksPerCycle, const SInfection& infection) {
  ++u64Infections;
  ++aPlaces[infection.ePlace];
  if (infection.uGeneration == 1) {
    ++u64ByFirstSick;
  } else {
    u64IntervalTicks += u64Tick - infection.u32InfectorInfectedAt;
  }
  AddByCycle(infection.u32InfectorInfectedAt / u64TicksPerCycle, 1, &vByInfectorCycle);
}

void SInfectionTally::Merge(const SInfectionTally& other) {
  u64FirstSick += other.u64FirstSick;
  u64Infections += other.u64Infections;
  u64ByFirstSick += other.u64ByFirstSick;
  u64IntervalTicks += other.u64IntervalTicks;
  for (int p = 0; p < INFECTION_PLACE_COUNT; ++p)
    aPlaces[static_cast<size_t>(p)] += other.aPlaces[static_cast<size_t>(p)];
  for (const auto& cycle : other.vByInfectorCycle) AddByCycle(cycle.first, cycle.second, &vByInfectorCycle);
}
