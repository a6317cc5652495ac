#include "study/StudyEngine.h"

#include <omp.h>

#include <algorithm>

#include "study/StatusPalette.h"
#include "study/StudyRandom.h"
#include "world/Humans.h"

namespace {

constexpr float TICK_SECONDS = 1.0f / static_cast<float>(TICKS_PER_SECOND);
// Loops over humans whose work is uneven (the sick are clustered by city) hand out chunks of
// this many indices at a time.
constexpr int DYNAMIC_CHUNK = 4096;

int64_t Signed(size_t u) { return static_cast<int64_t>(u); }

}  // namespace

CStudyEngine::CStudyEngine(const SStudyModel& modelIn, const SMeasureSettings& measureSettings, SStudyState* pStateIn,
                           unsigned uThreadsIn)
    : model(modelIn),
      measures(measureSettings, modelIn.u64Seed),
      pState(pStateIn),
      uThreads(std::max(1u, uThreadsIn)),
      grid(pStateIn->fCountrySize, pStateIn->Size()),
      vNext(pStateIn->Size()),
      pInfected(new std::atomic<uint8_t>[pStateIn->Size()]) {
  for (size_t i = 0; i < pState->Size(); ++i) pInfected[i].store(0, std::memory_order_relaxed);
  measures.Prepare(pState);
  CountAll();
}

const SStudyCounts& CStudyEngine::Tick() {
  ++u64Tick;
  measures.BeginTick(u64Tick, model.u64TicksPerCycle, pState, &counts);
  Move();
  if (!bGridCurrent) {
    grid.Rebuild(pState->vX.data(), pState->vY.data(), pState->Size(), uThreads);
    bGridCurrent = true;
  }
  DecideOwnChanges();
  Spread();
  Commit();
  return counts;
}

// The daily switch: home mode in even phases, work mode in odd ones, a phase lasting one cycle.
// A human whose goal changes sets out at once; a journey lasts the travel time, each tick covering
// tick / travel time of the remaining way (at most all of it), and ends exactly on the goal.
void CStudyEngine::Move() {
  SStudyState& s = *pState;
  const bool bWorkMode = (u64Tick / model.u64TicksPerCycle) % 2 == 1;
  const uint32_t u32Tick = static_cast<uint32_t>(u64Tick);
  const float fTravel = model.fTravelSeconds;
  const float fShare = std::min(TICK_SECONDS / fTravel, 1.0f);
  bool bMoved = false;
#pragma omp parallel for num_threads(uThreads) schedule(static) reduction(|| : bMoved)
  for (int64_t i = 0; i < Signed(s.Size()); ++i) {
    if (s.vStatus[i] == DEAD) continue;
    const uint8_t uAtWork = (bWorkMode && !measures.StaysHome(s.vFlags[i])) ? 1 : 0;
    if (uAtWork != s.vAtWork[i]) {
      s.vAtWork[i] = uAtWork;
      s.vMoving[i] = uAtWork ? MOVINGTOWORK : MOVINGTOHOME;
      s.vJourneyStart[i] = u32Tick;
    }
    if (s.vMoving[i] == NOTMOVING) continue;
    const float fTargetX = uAtWork ? s.vWorkX[i] : s.vHomeX[i];
    const float fTargetY = uAtWork ? s.vWorkY[i] : s.vHomeY[i];
    const float fElapsed = static_cast<float>(u32Tick - s.vJourneyStart[i]) * TICK_SECONDS;
    if (fElapsed >= fTravel) {
      s.vX[i] = fTargetX;
      s.vY[i] = fTargetY;
      s.vMoving[i] = NOTMOVING;
    } else {
      s.vX[i] += (fTargetX - s.vX[i]) * fShare;
      s.vY[i] += (fTargetY - s.vY[i]) * fShare;
    }
    bMoved = true;
  }
  if (bMoved) bGridCurrent = false;
}

// Each human's own change, from its status at the start of the tick: death or cure of the sick,
// the end of incubation, the end of immunity. Infections are decided apart (Spread).
void CStudyEngine::DecideOwnChanges() {
  SStudyState& s = *pState;
  const uint64_t t = u64Tick;
#pragma omp parallel for num_threads(uThreads) schedule(static)
  for (int64_t i = 0; i < Signed(s.Size()); ++i) {
    const uint8_t uStatus = s.vStatus[i];
    const uint64_t u64Since = t - s.vSince[i];
    uint8_t uNext = uStatus;
    if (uStatus == SICK) {
      if (StudyEventHappens(model.fDeathRate, model.u64Seed, t, static_cast<uint64_t>(i), 0, DRAW_DEATH)) {
        uNext = DEAD;
      } else if (u64Since >= model.u64SickTicks) {
        uNext = CURED;
      }
    } else if (uStatus == INFECTED) {
      if (u64Since >= model.u64IncubationTicks) uNext = SICK;
    } else if (uStatus == CURED) {
      if (model.i64ImmuneTicks >= 0 && u64Since >= static_cast<uint64_t>(model.i64ImmuneTicks)) uNext = HEALTHY;
    }
    vNext[i] = uNext;
  }
}

// Every sick human that survives the tick infects each healthy, unprotected human closer than 3
// units with the infection rate; one hit is enough. Marks are the same whoever sets them first.
void CStudyEngine::Spread() {
  const SStudyState& s = *pState;
  const uint64_t t = u64Tick;
  const float fRate = model.fInfectionRate;
#pragma omp parallel for num_threads(uThreads) schedule(dynamic, DYNAMIC_CHUNK)
  for (int64_t i = 0; i < Signed(s.Size()); ++i) {
    if (s.vStatus[i] != SICK || vNext[i] == DEAD) continue;
    const float fSickX = s.vX[i], fSickY = s.vY[i];
    grid.ForEachNear(fSickX, fSickY, [&](uint32_t h, float fX, float fY) {
      const float fDX = fSickX - fX, fDY = fSickY - fY;
      if (fDX * fDX + fDY * fDY >= 9.0f) return;
      if (s.vStatus[h] != HEALTHY || (s.vFlags[h] & FLAG_PROTECTED)) return;
      if (StudyEventHappens(fRate, model.u64Seed, t, static_cast<uint64_t>(i), h, DRAW_INFECTION)) {
        pInfected[h].store(1, std::memory_order_relaxed);
      }
    });
  }
}

void CStudyEngine::Commit() {
  SStudyState& s = *pState;
  const uint32_t u32Tick = static_cast<uint32_t>(u64Tick);
  uint64_t u64Healthy = 0, u64Infected = 0, u64Sick = 0, u64Cured = 0, u64Dead = 0;
  uint64_t u64NewInfected = 0, u64NewDead = 0;
#pragma omp parallel for num_threads(uThreads) schedule(static) \
    reduction(+ : u64Healthy, u64Infected, u64Sick, u64Cured, u64Dead, u64NewInfected, u64NewDead)
  for (int64_t i = 0; i < Signed(s.Size()); ++i) {
    const uint8_t uStatus = s.vStatus[i];
    uint8_t uNext = vNext[i];
    if (pInfected[i].load(std::memory_order_relaxed) != 0) {
      pInfected[i].store(0, std::memory_order_relaxed);
      uNext = INFECTED;
      s.vFlags[i] |= FLAG_EVER_INFECTED;
      ++u64NewInfected;
    }
    if (uNext != uStatus) {
      s.vStatus[i] = uNext;
      s.vSince[i] = u32Tick;
      if (uNext == SICK && measures.IsolatesWhenSick(u64Tick, static_cast<uint64_t>(i))) {
        s.vFlags[i] |= FLAG_ISOLATING;
      } else if (uStatus == SICK) {
        s.vFlags[i] &= static_cast<uint8_t>(~FLAG_ISOLATING);
      }
      if (uNext == DEAD) ++u64NewDead;
    }
    switch (uNext) {
      case HEALTHY: ++u64Healthy; break;
      case INFECTED: ++u64Infected; break;
      case SICK: ++u64Sick; break;
      case CURED: ++u64Cured; break;
      default: ++u64Dead; break;
    }
  }
  counts.u64Healthy = u64Healthy;
  counts.u64Infected = u64Infected;
  counts.u64Sick = u64Sick;
  counts.u64Cured = u64Cured;
  counts.u64Dead = u64Dead;
  counts.u64NewInfected = u64NewInfected;
  counts.u64NewDead = u64NewDead;
}

void CStudyEngine::CountAll() {
  counts = SStudyCounts();
  for (uint8_t uStatus : pState->vStatus) {
    switch (uStatus) {
      case HEALTHY: ++counts.u64Healthy; break;
      case INFECTED: ++counts.u64Infected; break;
      case SICK: ++counts.u64Sick; break;
      case CURED: ++counts.u64Cured; break;
      default: ++counts.u64Dead; break;
    }
  }
}

void CStudyEngine::CountCities(std::vector<std::array<uint64_t, 5>>* pCounts) const {
  pCounts->assign(pState->vCityNames.size(), std::array<uint64_t, 5>{0, 0, 0, 0, 0});
  static constexpr int kColumn[6] = {STUDY_HEALTHY, STUDY_HEALTHY, STUDY_CURED, STUDY_INFECTED, STUDY_SICK, STUDY_DEAD};
  for (size_t i = 0; i < pState->Size(); ++i) {
    const uint8_t uStatus = pState->vStatus[i] <= DEAD ? pState->vStatus[i] : static_cast<uint8_t>(DEAD);
    ++(*pCounts)[pState->vCity[i]][kColumn[uStatus]];
  }
}
