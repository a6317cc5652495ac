// How many pairs of a world's humans stand closer than the infection's 3 units when everyone is
// at home, from the density of each city (its humans over its square) and its families (who share
// a home): what the search for infections may have to look at in a tick near an outbreak's peak,
// when about as many are sick as healthy. An estimate of the order of the figure, for a warning
// and for the engine's choice of which ticks it must be able to abandon. Any thread.
#pragma once

#include <cstdint>

#include "study/model/StudyState.h"

double ClosePairsAtHome(const SStudyState& state);
// The most humans close to one at home, in the densest city: what one search may look at.
double MostCloseToOne(const SStudyState& state);

// Above this many, a tick near the peak tests some billions of pairs and draws the infections of
// most: seconds of a CPU for each billion, minutes in all. Worlds of Morvex's examples stay far
// below (100,000 humans in 9 cities on 1,400: some 230,000).
constexpr double DENSE_CLOSE_PAIRS = 1.0e9;
