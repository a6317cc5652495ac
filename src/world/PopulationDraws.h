// The draws that place a population: families' homes in the upper half of their city, each
// member's work place in the lower half, and every so many humans' work place moved to the next
// city. The order of the draws is the world: the same engine state gives the same world, whether
// the humans are objects (the normal run) or arrays (a study run). A sink receives what is drawn.
// Main thread, start-up only.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

// Bounds of a city's two halves: homes from fTop to fMiddle, work places from fMiddle to fBottom.
struct SCityArea {
  float fLeft;
  float fRight;
  float fTop;
  float fMiddle;
  float fBottom;
};

inline SCityArea CityAreaOf(float fX, float fY, float fSize) {
  return SCityArea{fX, fX + fSize, fY, static_cast<float>(static_cast<double>(fSize) * 0.5 + static_cast<double>(fY)),
                   fY + fSize};
}

inline float DrawBetween(std::mt19937* pEngine, float fFrom, float fTo) {
  std::uniform_real_distribution<double> distribution(fFrom, fTo);
  return static_cast<float>(distribution(*pEngine));
}

// Families of the city's uHumans humans: the number of families is n / U rounded half away from
// zero; when that rounds down, the humans left over form one more, smaller family. For each family
// sink.Home(fX, fY), then for each member in index order sink.Member(h, fWorkX, fWorkY); the first
// non-zero result of Member ends the drawing and is returned.
template <typename FSink>
long DrawCityFamilies(const SCityArea& area, size_t uHumans, long lFamilyUnit, std::mt19937* pEngine, FSink& sink) {
  const size_t uFamilies =
      static_cast<size_t>(roundl(static_cast<long double>(uHumans) / static_cast<long double>(lFamilyUnit)));
  size_t h = 0;
  for (size_t f = 0; f < uFamilies || h < uHumans; ++f) {
    const float fHomeX = DrawBetween(pEngine, area.fLeft, area.fRight);
    const float fHomeY = DrawBetween(pEngine, area.fTop, area.fMiddle);
    sink.Home(fHomeX, fHomeY);
    for (long m = 0; m < lFamilyUnit && h < uHumans; ++m, ++h) {
      const float fWorkX = DrawBetween(pEngine, area.fLeft, area.fRight);
      const float fWorkY = DrawBetween(pEngine, area.fMiddle, area.fBottom);
      const long lResult = sink.Member(h, fWorkX, fWorkY);
      if (lResult != 0) return lResult;
    }
  }
  return 0;
}

// The humans 0, Q, 2Q ... of a city of uHumans get a work place in the lower half of its partner
// city (the next one): sink.Commuter(h, fWorkX, fWorkY).
template <typename FSink>
void DrawCityCommuters(const SCityArea& partner, size_t uHumans, long lRate, std::mt19937* pEngine, FSink& sink) {
  // At most n, and never more than a float can count exactly within the population limit.
  const size_t uCommuters = static_cast<size_t>(roundf(static_cast<float>(uHumans) / static_cast<float>(lRate)));
  const size_t uStride = static_cast<size_t>(lRate);
  for (size_t j = 0; j < uCommuters && j * uStride < uHumans; ++j) {
    const float fWorkX = DrawBetween(pEngine, partner.fLeft, partner.fRight);
    const float fWorkY = DrawBetween(pEngine, partner.fMiddle, partner.fBottom);
    sink.Commuter(j * uStride, fWorkX, fWorkY);
  }
}

// The engine of a seeded world.
inline void SeedWorldEngine(std::mt19937* pEngine, uint64_t u64Seed) {
  std::seed_seq seeds{static_cast<uint32_t>(u64Seed), static_cast<uint32_t>(u64Seed >> 32)};
  pEngine->seed(seeds);
}
