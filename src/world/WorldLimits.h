// The largest counts the world accepts from the settings. Above them the start-up ends with the
// reader's error code before anything is allocated, instead of exhausting memory.
#pragma once

#include <cstddef>

// City/CitiesAmount: a grid of 317 x 317 cities; every city needs at least one human.
constexpr long kMaxCities = 100000;

// Country/Population: about 1.5 GB of humans. A negative count given for this unsigned setting
// wraps to a huge number and is refused by the same limit.
constexpr size_t kMaxPopulation = 10000000;
