#include "record/CycleSeries.h"

namespace {

void MergeInto(const SCycleEntry& other, SCycleEntry* pEntry) {
  for (size_t p = 0; p < pEntry->aPlaces.size(); ++p) pEntry->aPlaces[p] += other.aPlaces[p];
  pEntry->u64Infected += other.u64Infected;
  pEntry->u64Caused += other.u64Caused;
  pEntry->bReproduction = pEntry->bReproduction || other.bReproduction;
  pEntry->bComplete = pEntry->bComplete && other.bComplete;
}

}  // namespace

SCycleEntry& CCycleSeries::Entry(uint64_t u64Cycle) {
  while (u64Cycle / u64CyclesPerEntry >= CYCLE_SERIES_ENTRIES) {
    std::vector<SCycleEntry> vHalved((vEntries.size() + 1) / 2);
    for (size_t e = 0; e < vEntries.size(); ++e) MergeInto(vEntries[e], &vHalved[e / 2]);
    vEntries.swap(vHalved);
    u64CyclesPerEntry *= 2;
  }
  const size_t uEntry = static_cast<size_t>(u64Cycle / u64CyclesPerEntry);
  if (vEntries.size() <= uEntry) vEntries.resize(uEntry + 1);
  return vEntries[uEntry];
}

void CCycleSeries::AddPlaces(uint64_t u64Cycle, const std::array<uint64_t, INFECTION_PLACE_COUNT>& aPlaces) {
  SCycleEntry& entry = Entry(u64Cycle);
  for (size_t p = 0; p < aPlaces.size(); ++p) entry.aPlaces[p] += aPlaces[p];
}

void CCycleSeries::AddReproduction(const SReproductionRow& row) {
  SCycleEntry& entry = Entry(row.u64Cycle);
  entry.u64Infected += row.u64Infected;
  entry.u64Caused += row.u64Caused;
  entry.bReproduction = true;
  entry.bComplete = entry.bComplete && row.bComplete;
}
