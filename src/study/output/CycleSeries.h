// CCycleSeries: what the chart shows of the transmission tree, cycle by cycle: the infections of
// each cycle by place, and R of the humans infected in it (complete or still growing). Bounded:
// beyond CYCLE_SERIES_ENTRIES entries, neighbours are summed in pairs and an entry spans twice as
// many cycles, so a run of any length keeps at most that many.
// Threads: the study run's thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "study/model/Transmission.h"
#include "study/output/Reproduction.h"

constexpr size_t CYCLE_SERIES_ENTRIES = 2048;

struct SCycleEntry {
  std::array<uint64_t, INFECTION_PLACE_COUNT> aPlaces{};  // infections with an infector, by place
  uint64_t u64Infected = 0;                               // of the reproduction rows taken so far (first sick included)
  uint64_t u64Caused = 0;
  bool bReproduction = false;  // a row was taken
  bool bComplete = true;       // every row taken was complete
};

class CBytesOut;
class CBytesIn;

class CCycleSeries {
 public:
  // The infections of a tick of cycle u64Cycle.
  void AddPlaces(uint64_t u64Cycle, const std::array<uint64_t, INFECTION_PLACE_COUNT>& aPlaces);
  // A cycle's reproduction row, as the file gets it.
  void AddReproduction(const SReproductionRow& row);

  const std::vector<SCycleEntry>& Entries() const { return vEntries; }
  uint64_t CyclesPerEntry() const { return u64CyclesPerEntry; }

  // As a saved state keeps it; false when the bytes do not fit.
  void Save(CBytesOut* pOut) const;
  bool Load(CBytesIn* pIn);

 private:
  SCycleEntry& Entry(uint64_t u64Cycle);

  std::vector<SCycleEntry> vEntries;
  uint64_t u64CyclesPerEntry = 1;
};
