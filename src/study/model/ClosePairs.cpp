#include "study/model/ClosePairs.h"

#include <algorithm>

namespace {

constexpr double CLOSE_AREA = 3.14159265358979 * 3.0 * 3.0;  // of the circle of the infection's reach

// The humans of city c close to one of them: its family at its home, and the others of the city
// as dense as they are on average.
double CloseToOne(const SStudyState& state, size_t c) {
  const SStudyCity& city = state.vCities[c];
  const double dHumans = static_cast<double>(state.CityPopulation(c));
  const double dArea = static_cast<double>(city.fSize) * static_cast<double>(city.fSize);
  const double dFamily = std::max(1.0, static_cast<double>(city.uFamilyUnit));
  const double dSpread = dArea > CLOSE_AREA ? dHumans * CLOSE_AREA / dArea : dHumans;
  return std::min(std::max(0.0, dHumans - 1.0), dFamily - 1.0 + dSpread);
}

}  // namespace

double ClosePairsAtHome(const SStudyState& state) {
  double dPairs = 0.0;
  for (size_t c = 0; c < state.vCities.size(); ++c) {
    dPairs += static_cast<double>(state.CityPopulation(c)) * CloseToOne(state, c) / 2.0;
  }
  return dPairs;
}

double MostCloseToOne(const SStudyState& state) {
  double dMost = 0.0;
  for (size_t c = 0; c < state.vCities.size(); ++c) dMost = std::max(dMost, CloseToOne(state, c));
  return dMost;
}
