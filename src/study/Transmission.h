// Who infected whom: one infection of a study run as the engine decides it. When the draws of
// several sick humans hit the same healthy human in one tick, its infector is the one with the
// lowest human number among them: a rule of the model, so it is the same whichever side searches
// and on any number of threads. The first sick have no infector and are generation 0; an infected
// human's generation is its infector's plus one.
// Plain data; any thread.
#pragma once

#include <cstdint>

// Where the infected human was: at its home, at its work place, or on the way between them.
enum INFECTIONPLACE : uint8_t { PLACE_HOME = 0, PLACE_WORK = 1, PLACE_WAY = 2 };
constexpr int INFECTION_PLACE_COUNT = 3;
constexpr const char* INFECTION_PLACE_NAMES[INFECTION_PLACE_COUNT] = {"home", "work", "way"};

// No infector: one of the first sick.
constexpr uint32_t NO_INFECTOR = UINT32_MAX;
// No city's square holds the place (between cities).
constexpr uint32_t NO_CITY = UINT32_MAX;
// Generations count up to this and stay there.
constexpr uint16_t MAX_GENERATION = UINT16_MAX;

struct SInfection {
  uint64_t u64Tick = 0;
  uint32_t uHuman = 0;
  uint32_t uInfector = NO_INFECTOR;
  uint16_t uGeneration = 0;
  INFECTIONPLACE ePlace = PLACE_HOME;
  uint32_t uCity = NO_CITY;            // the city whose square holds the place
  uint64_t u64InfectorInfectedAt = 0;  // the tick the infector itself was infected (0 for the first sick)
  uint16_t uInfectorGeneration = 0;
};
