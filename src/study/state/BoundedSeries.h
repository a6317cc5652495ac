// CBoundedSeries: a few series of counts, one value of each per step (a tick, a cycle), kept at a
// resolution that never needs more than a fixed number of entries however long a run goes on.
// While there are few steps an entry is one step; once the entries are full, neighbours merge in
// pairs and an entry covers twice as many steps. An entry keeps the least and the most of each
// series over its steps, so a curve drawn from it still shows every peak, and the bits (the
// measures in force) of any of its steps.
// Threads: one at a time; copies may go to other threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CBytesOut;
class CBytesIn;

class CBoundedSeries {
 public:
  // uCapacity: the most entries kept (rounded up to an even number, at least 2).
  CBoundedSeries(size_t uSeries, size_t uCapacity);

  // The values of step Steps() (uSeries of them) and its bits.
  void Append(const uint64_t* pValues, uint8_t uBits = 0);

  size_t Series() const { return uSeries; }
  size_t Entries() const { return vBits.size(); }
  uint64_t Steps() const { return u64Steps; }
  // Steps per entry: 1, 2, 4, ...; entry e covers steps e * StepsPerEntry() onwards.
  uint64_t StepsPerEntry() const { return u64StepsPerEntry; }
  uint64_t Min(size_t uEntry, size_t uSeries) const { return vMin[uEntry * this->uSeries + uSeries]; }
  uint64_t Max(size_t uEntry, size_t uSeries) const { return vMax[uEntry * this->uSeries + uSeries]; }
  uint8_t Bits(size_t uEntry) const { return vBits[uEntry]; }
  // The most of series uSeries over every step.
  uint64_t Peak(size_t uSeries) const;

  // As a saved state keeps it. Load takes only a series of this one's shape, whole and
  // consistent; false (the series unchanged) otherwise.
  void Save(CBytesOut* pOut) const;
  bool Load(CBytesIn* pIn);

 private:
  void MergeInto(size_t uEntry, const uint64_t* pMin, const uint64_t* pMax, uint8_t uBits);
  void Halve();

  size_t uSeries;
  size_t uCapacity;
  uint64_t u64Steps = 0;
  uint64_t u64StepsPerEntry = 1;
  std::vector<uint64_t> vMin, vMax;  // entry by entry, uSeries values each
  std::vector<uint8_t> vBits;
};
