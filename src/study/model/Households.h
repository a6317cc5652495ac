// The ages of a city's humans and the households they live in, drawn from a pyramid (AgeTable.h) and
// a mean household size, so that the city's humans match the pyramid, no child (under AGE_ADULT)
// lives without an adult, children live with a parent of parents' age, and older people live mostly
// alone or in twos.
//
// The method: quotas first, then households built from what is left.
// 1. The humans of each year of age are fixed in advance: the pyramid's share of the city's humans,
//    whole humans by largest remainders. So the city matches the pyramid exactly (to a human per
//    year), whatever the households; every later step only takes humans out of these pools.
// 2. The older (HOUSEHOLD_OLD and over), in a drawn order: a share g goes on to live with a family
//    (g grows with the mean household size: 0.05 at a mean of 2.6 or less, 0.4 at 7 or more), the
//    others live alone or with a partner of about their age (within 5 years, else any older one,
//    else one of 55 to 64), half of such draws each way: about a third of them alone.
// 3. The other households, H - (the households of step 2) of them for H = humans / mean: each draws
//    its size, 1 + Poisson(remaining humans / remaining households - 1) (at most HOUSEHOLD_MAX),
//    then for each place after the first whether it is a child's, by the share of children among the
//    humans not needed as the remaining households' first adults. A household with children takes a
//    child, then its parent, 20 to 40 years older (else 18 to 55), then its other children, 18 to
//    40 years younger than the parent (else 18 to 55); a partner within 5 years of the first adult;
//    then any adults (grown children, grandparents, relatives). Every human a household takes comes
//    out of the pools, and never an adult that a later household needs to have one.
// 4. A child left without a parent in range (the pools ran dry there) joins a household whose first
//    adult is 18 to 55 years older, drawn among them.
// So every child lives with an adult 18 to 55 years older than it (its household's first adult),
// the mean size is the country's (to the rounding of H), and the draws are the project's
// counter-based ones (DRAW_HOUSEHOLD, the city as the stream): the same seed and city give the same
// households. It is single-threaded and quick: about 0.06 s for 1,000,000 humans and 1.8 s for
// 30,000,000 (one core of the development machine).
// Any thread may call it; the call keeps no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/model/AgeTable.h"

constexpr int HOUSEHOLD_OLD = 65;  // from this age a human lives mostly alone or in twos
constexpr int HOUSEHOLD_MAX = 20;  // the most humans a drawn household size gives

// A city's humans in households: households are consecutive ranges of humans.
struct SHouseholds {
  std::vector<uint8_t> vAge;     // per human, whole years 0 .. AGE_MAX
  std::vector<uint32_t> vFirst;  // per household its first human, then the number of humans (one more entry)
  size_t Count() const { return vFirst.empty() ? 0 : vFirst.size() - 1; }
  uint32_t SizeOf(size_t uHousehold) const { return vFirst[uHousehold + 1] - vFirst[uHousehold]; }
};

// The ages and households of u64Humans humans (at most UINT32_MAX), drawn from u64Seed and stream
// u64Stream (the city's index). false with *pProblem for an empty pyramid, a mean under 1, or
// children with no adult among the ages.
bool DrawHouseholds(const SAgePyramid& pyramid, double dMeanSize, uint64_t u64Humans, uint64_t u64Seed,
                    uint64_t u64Stream, SHouseholds* pHouseholds, std::string* pProblem);
