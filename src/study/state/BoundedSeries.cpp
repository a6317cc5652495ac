#include "study/state/BoundedSeries.h"

#include <algorithm>

#include "study/state/StateBytes.h"

CBoundedSeries::CBoundedSeries(size_t uSeriesIn, size_t uCapacityIn)
    : uSeries(uSeriesIn), uCapacity(std::max<size_t>(2, uCapacityIn + (uCapacityIn & 1))) {}

void CBoundedSeries::Append(const uint64_t* pValues, uint8_t uBits) {
  const bool bNewEntry = u64Steps % u64StepsPerEntry == 0;
  if (bNewEntry && Entries() == uCapacity) Halve();
  // After halving, this step may fall inside the last entry.
  if (u64Steps % u64StepsPerEntry == 0) {
    vMin.insert(vMin.end(), pValues, pValues + uSeries);
    vMax.insert(vMax.end(), pValues, pValues + uSeries);
    vBits.push_back(uBits);
  } else {
    MergeInto(Entries() - 1, pValues, pValues, uBits);
  }
  ++u64Steps;
}

uint64_t CBoundedSeries::Peak(size_t uSeriesIndex) const {
  uint64_t u64Peak = 0;
  for (size_t e = 0; e < Entries(); ++e) u64Peak = std::max(u64Peak, Max(e, uSeriesIndex));
  return u64Peak;
}

void CBoundedSeries::MergeInto(size_t uEntry, const uint64_t* pMin, const uint64_t* pMax, uint8_t uBits) {
  uint64_t* pOwnMin = vMin.data() + uEntry * uSeries;
  uint64_t* pOwnMax = vMax.data() + uEntry * uSeries;
  for (size_t s = 0; s < uSeries; ++s) {
    pOwnMin[s] = std::min(pOwnMin[s], pMin[s]);
    pOwnMax[s] = std::max(pOwnMax[s], pMax[s]);
  }
  vBits[uEntry] |= uBits;
}

// Entries 2k and 2k+1 become entry k.
void CBoundedSeries::Halve() {
  const size_t uEntries = Entries();
  for (size_t e = 0; e < uEntries; ++e) {
    if (e % 2 == 0) {
      std::copy_n(vMin.begin() + e * uSeries, uSeries, vMin.begin() + e / 2 * uSeries);
      std::copy_n(vMax.begin() + e * uSeries, uSeries, vMax.begin() + e / 2 * uSeries);
      vBits[e / 2] = vBits[e];
    } else {
      MergeInto(e / 2, vMin.data() + e * uSeries, vMax.data() + e * uSeries, vBits[e]);
    }
  }
  const size_t uKept = (uEntries + 1) / 2;
  vMin.resize(uKept * uSeries);
  vMax.resize(uKept * uSeries);
  vBits.resize(uKept);
  u64StepsPerEntry *= 2;
}

void CBoundedSeries::Save(CBytesOut* pOut) const {
  pOut->Put<uint64_t>(uSeries);
  pOut->Put<uint64_t>(u64Steps);
  pOut->Put<uint64_t>(u64StepsPerEntry);
  pOut->PutVector(vMin);
  pOut->PutVector(vMax);
  pOut->PutVector(vBits);
}

bool CBoundedSeries::Load(CBytesIn* pIn) {
  uint64_t u64Series = 0, u64StepsIn = 0, u64PerEntry = 0;
  std::vector<uint64_t> vMinIn, vMaxIn;
  std::vector<uint8_t> vBitsIn;
  pIn->Get(&u64Series);
  pIn->Get(&u64StepsIn);
  pIn->Get(&u64PerEntry);
  pIn->GetVector(&vMinIn);
  pIn->GetVector(&vMaxIn);
  pIn->GetVector(&vBitsIn);
  const uint64_t u64Entries = vBitsIn.size();
  // Entries of a power of two steps each, the last one begun: steps fall in the last entry.
  const bool bShape = pIn->Ok() && u64Series == uSeries && u64Entries <= uCapacity && u64PerEntry > 0 &&
                      (u64PerEntry & (u64PerEntry - 1)) == 0 && u64PerEntry <= (uint64_t{1} << 40) &&
                      vMinIn.size() == u64Entries * uSeries && vMaxIn.size() == vMinIn.size() &&
                      u64StepsIn <= u64Entries * u64PerEntry &&
                      (u64Entries == 0 ? u64StepsIn == 0 : u64StepsIn > (u64Entries - 1) * u64PerEntry);
  if (!bShape) return false;
  u64Steps = u64StepsIn;
  u64StepsPerEntry = u64PerEntry;
  vMin.swap(vMinIn);
  vMax.swap(vMaxIn);
  vBits.swap(vBitsIn);
  return true;
}
