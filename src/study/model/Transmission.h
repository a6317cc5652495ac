// Who infected whom: one infection of a study run as the engine decides it. When the draws of
// several sick humans hit the same healthy human in one tick, its infector is the one with the
// lowest human number among them: a rule of the model, so it is the same whichever side searches
// and on any number of threads. The first sick have no infector and are generation 0; an infected
// human's generation is its infector's plus one.
// Plain data; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Where the infected human was: at its home, at its work place, or on the way between them.
enum INFECTIONPLACE : uint8_t { PLACE_HOME = 0, PLACE_WORK = 1, PLACE_WAY = 2 };
constexpr int INFECTION_PLACE_COUNT = 3;
constexpr const char* INFECTION_PLACE_NAMES[INFECTION_PLACE_COUNT] = {"home", "work", "way"};

// No infector: one of the first sick.
constexpr uint32_t NO_INFECTOR = UINT32_MAX;
// Generations count up to this and stay there.
constexpr uint16_t MAX_GENERATION = UINT16_MAX;

// 16 bytes: a tick may infect millions. The tick is the engine's current one; the city is read from
// the infected human's position, which stays until the next tick moves it.
struct SInfection {
  uint32_t uHuman = 0;
  uint32_t uInfector = NO_INFECTOR;
  uint32_t u32InfectorInfectedAt = 0;  // the tick the infector itself was infected (0 for the first sick)
  uint16_t uGeneration = 0;            // 1: the infector is one of the first sick
  INFECTIONPLACE ePlace = PLACE_HOME;
};
static_assert(sizeof(SInfection) == 16, "an infection is kept for every infected human of a tick");

// A tick's infections in blocks, one after the other in human number order.
using InfectionBlocks = std::vector<std::vector<SInfection>>;

// What the reproduction figures need of a tick's infections, without keeping them: counts by
// place, by the cycle of the infector's own infection, and the ticks from that infection.
struct SInfectionTally {
  uint64_t u64FirstSick = 0;      // tick 0 only: the first sick, who have no infector
  uint64_t u64Infections = 0;     // with an infector
  uint64_t u64ByFirstSick = 0;    // of them, by one of the first sick
  uint64_t u64IntervalTicks = 0;  // summed over the others: ticks since their infector's infection
  std::array<uint64_t, INFECTION_PLACE_COUNT> aPlaces{};
  // (cycle of the infector's infection, infections): few, as an infector is infectious for a while only.
  std::vector<std::pair<uint64_t, uint64_t>> vByInfectorCycle;

  void Add(uint64_t u64Tick, uint64_t u64TicksPerCycle, const SInfection& infection);
  void Merge(const SInfectionTally& other);
};
