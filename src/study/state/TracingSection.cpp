/*
 * Turns the tracing state into one flat string of bytes and back. Writer and reader go through the
 * fields in the same order with no tags between them, so a change to one side needs the same
 * change to the other. Lists go as a count followed by their entries. Reading fills the caller's
 * state as it goes and judges it only at the end, so after false that state may be half filled and
 * must be dropped.
 */
#include "study/state/TracingSection.h"

#include <algorithm>
#include <utility>

#include "study/state/StateBytes.h"

namespace {

// A count read from a file, no larger than the bytes left could hold at uBytesEach.
bool GetCount(CBytesIn* pIn, size_t uLeft, size_t uBytesEach, uint64_t* pCount) {
  // Dividing keeps a huge count from overflowing, as multiplying could. With 1200 bytes at 12
  // each, 100 passes and 101 is refused, before a resize asks for the memory.
  return pIn->Get(pCount) && *pCount <= uLeft / uBytesEach;
}

// Every human named lies below uHumans, and the contact cursor within its list, so tracing on from
// here never indexes outside the humans.
bool TracingFits(const STracingState& t, size_t uHumans) {
  auto inside = [uHumans](uint32_t u) { return u < uHumans; };
  for (const auto& result : t.vResults) {
    if (!inside(result.uHuman)) return false;
  }
  for (const auto& found : t.vCases) {
    if (!inside(found.uHuman)) return false;
  }
  for (const auto& entry : t.vReleases) {
    if (!std::all_of(entry.second.begin(), entry.second.end(), inside)) return false;
  }
  // A cursor equal to the size is allowed: 5 in a list of 5 means none is left. The quarantine
  // ends are either absent or one for each human.
  return std::all_of(t.vContacts.begin(), t.vContacts.end(), inside) && t.u64ContactCursor <= t.vContacts.size() &&
         (t.vQuarantineEnd.empty() || t.vQuarantineEnd.size() == uHumans) && t.u64Quarantined <= uHumans;
}

}  // namespace

std::string TracingBytes(const STracingState& t) {
  CBytesOut out;
  out.Put<uint64_t>(t.vResults.size());
  for (const auto& result : t.vResults) {
    out.Put(result.uHuman);
    out.Put(result.u64Due);
  }
  out.Put<uint64_t>(t.vCases.size());
  for (const auto& found : t.vCases) {
    out.Put(found.uHuman);
    out.Put(found.u64Found);
  }
  out.PutVector(t.vContacts);
  out.Put(t.u64ContactCursor);
  out.Put<uint8_t>(t.bContactsListed);
  out.Put(t.u64BudgetCycle);
  out.Put(t.u64Budget);
  out.PutVector(t.vQuarantineEnd);
  out.Put<uint64_t>(t.vReleases.size());
  for (const auto& entry : t.vReleases) {
    out.Put(entry.first);
    out.PutVector(entry.second);
  }
  out.Put(t.u64Found);
  out.Put(t.u64Reached);
  out.Put(t.u64Quarantined);
  return std::move(out.Bytes());
}

bool ReadTracing(const std::string& strBytes, size_t uHumans, STracingState* p) {
  CBytesIn in(strBytes);
  uint64_t u64Count = 0;
  uint8_t uListed = 0;
  if (!GetCount(&in, strBytes.size(), 12, &u64Count)) return false;
  p->vResults.resize(static_cast<size_t>(u64Count));
  for (auto& result : p->vResults) {
    in.Get(&result.uHuman);
    in.Get(&result.u64Due);
  }
  if (!GetCount(&in, strBytes.size(), 12, &u64Count)) return false;
  p->vCases.resize(static_cast<size_t>(u64Count));
  for (auto& found : p->vCases) {
    in.Get(&found.uHuman);
    in.Get(&found.u64Found);
  }
  in.GetVector(&p->vContacts);
  in.Get(&p->u64ContactCursor);
  in.Get(&uListed);
  in.Get(&p->u64BudgetCycle);
  in.Get(&p->u64Budget);
  in.GetVector(&p->vQuarantineEnd);
  if (!GetCount(&in, strBytes.size(), 16, &u64Count)) return false;
  p->vReleases.resize(static_cast<size_t>(u64Count));
  for (auto& entry : p->vReleases) {
    in.Get(&entry.first);
    in.GetVector(&entry.second);
  }
  in.Get(&p->u64Found);
  in.Get(&p->u64Reached);
  in.Get(&p->u64Quarantined);
  p->bContactsListed = uListed != 0;
  // The single reads above go unchecked, so the verdict rests here. A flag byte other than 0 or 1
  // is refused too.
  return in.Done() && uListed <= 1 && TracingFits(*p, uHumans);
}
