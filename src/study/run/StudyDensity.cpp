#include "study/run/StudyDensity.h"

#include <cmath>

#include "study/model/ClosePairs.h"
#include "study/output/StudySummary.h"

std::string DenseWorldWarning(const SStudyState& state) {
  const double dPairs = ClosePairsAtHome(state);
  if (!(dPairs > DENSE_CLOSE_PAIRS)) return "";
  const uint64_t u64Pairs = dPairs < 1.8e19 ? static_cast<uint64_t>(std::llround(dPairs)) : UINT64_MAX;
  return "Warning: about " + Thousands(u64Pairs) + " pairs of humans stand closer than 3 units at home (more than " +
         Thousands(static_cast<uint64_t>(DENSE_CLOSE_PAIRS)) + "): a tick near the outbreak's peak may take minutes";
}
