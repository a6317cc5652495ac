#include "study/output/CycleSeries.h"

#include "study/state/StateBytes.h"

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

void CCycleSeries::Save(CBytesOut* pOut) const {
  pOut->Put<uint64_t>(u64CyclesPerEntry);
  pOut->Put<uint64_t>(vEntries.size());
  for (const SCycleEntry& entry : vEntries) {
    for (uint64_t u64 : entry.aPlaces) pOut->Put(u64);
    pOut->Put(entry.u64Infected);
    pOut->Put(entry.u64Caused);
    pOut->Put<uint8_t>(entry.bReproduction);
    pOut->Put<uint8_t>(entry.bComplete);
  }
}

bool CCycleSeries::Load(CBytesIn* pIn) {
  uint64_t u64PerEntry = 0, u64Entries = 0;
  pIn->Get(&u64PerEntry);
  pIn->Get(&u64Entries);
  if (!pIn->Ok() || u64PerEntry == 0 || (u64PerEntry & (u64PerEntry - 1)) != 0 || u64Entries > CYCLE_SERIES_ENTRIES) {
    return false;
  }
  u64CyclesPerEntry = u64PerEntry;
  vEntries.assign(static_cast<size_t>(u64Entries), SCycleEntry());
  for (SCycleEntry& entry : vEntries) {
    uint8_t uReproduction = 0, uComplete = 0;
    for (uint64_t& u64 : entry.aPlaces) pIn->Get(&u64);
    pIn->Get(&entry.u64Infected);
    pIn->Get(&entry.u64Caused);
    pIn->Get(&uReproduction);
    pIn->Get(&uComplete);
    entry.bReproduction = uReproduction != 0;
    entry.bComplete = uComplete != 0;
  }
  return pIn->Ok();
}
