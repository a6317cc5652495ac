// SStudyCounts: how many humans are in each living status after one tick of a study run, and what
// that tick changed. Plain data, copied freely between threads by value.
//
// Folder study/model is the study run's settings and engine: it uses world (the country it starts
// from), config and frame (settings, error codes); nothing in world, config or kit knows it exists.
#pragma once

#include <cstddef>
#include <cstdint>

struct SStudyCounts {
  uint64_t u64Healthy = 0;
  uint64_t u64Infected = 0;
  uint64_t u64Sick = 0;
  uint64_t u64Cured = 0;
  uint64_t u64Dead = 0;
  uint64_t u64NewInfected = 0;  // became INFECTED in this tick
  uint64_t u64NewDead = 0;      // died in this tick
  uint64_t u64Vaccinated = 0;   // vaccinated so far (interventions)
  uint64_t u64Found = 0;        // test results that found a sick human, so far (interventions)
  uint64_t u64Quarantined = 0;  // living humans at home in quarantine after this tick (interventions)
  uint64_t u64Reached = 0;      // contacts reached by tracing, so far (interventions)

  uint64_t Total() const { return u64Healthy + u64Infected + u64Sick + u64Cured + u64Dead; }
  // Humans who still carry the disease: the run may end once there are none.
  uint64_t Carriers() const { return u64Infected + u64Sick; }
};

// The five statuses as series of numbers, in the order of STUDYSTATUS (healthy, infected, sick,
// cured, dead), for histories and curves.
constexpr size_t STUDY_COUNT_SERIES = 5;
inline void StatusValues(const SStudyCounts& c, uint64_t* pValues) {
  pValues[0] = c.u64Healthy;
  pValues[1] = c.u64Infected;
  pValues[2] = c.u64Sick;
  pValues[3] = c.u64Cured;
  pValues[4] = c.u64Dead;
}

// Ticks are counted from 0 (the starting state); one tick is a quarter of a simulated second.
constexpr uint64_t TICKS_PER_SECOND = 4;
