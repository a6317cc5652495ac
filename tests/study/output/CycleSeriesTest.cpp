// The chart's cycles stay bounded over any run: neighbours are summed in pairs, so every count
// and R's sums survive, and an entry is complete only when all its cycles are.
#include <gtest/gtest.h>

#include "study/output/CycleSeries.h"

namespace {

TEST(CycleSeries, ALongRunIsSummedIntoAtMostItsEntriesLosingNothing) {
  CCycleSeries cycles;
  const uint64_t u64Cycles = 5000;
  for (uint64_t c = 0; c < u64Cycles; ++c) {
    cycles.AddPlaces(c, {c, 1, 2});
    SReproductionRow row;
    row.u64Cycle = c;
    row.u64Infected = 3;
    row.u64Caused = c % 7;
    row.bComplete = c != 4001;
    cycles.AddReproduction(row);
  }
  EXPECT_EQ(cycles.CyclesPerEntry(), 4u);
  ASSERT_EQ(cycles.Entries().size(), 1250u);
  uint64_t u64Home = 0, u64Work = 0, u64Infected = 0, u64Caused = 0, u64Incomplete = 0;
  for (const SCycleEntry& entry : cycles.Entries()) {
    u64Home += entry.aPlaces[PLACE_HOME];
    u64Work += entry.aPlaces[PLACE_WORK];
    u64Infected += entry.u64Infected;
    u64Caused += entry.u64Caused;
    u64Incomplete += entry.bComplete ? 0 : 1;
  }
  uint64_t u64CausedWanted = 0;
  for (uint64_t c = 0; c < u64Cycles; ++c) u64CausedWanted += c % 7;
  EXPECT_EQ(u64Home, u64Cycles * (u64Cycles - 1) / 2);
  EXPECT_EQ(u64Work, u64Cycles);
  EXPECT_EQ(u64Infected, 3 * u64Cycles);
  EXPECT_EQ(u64Caused, u64CausedWanted);
  EXPECT_EQ(u64Incomplete, 1u);
  EXPECT_FALSE(cycles.Entries()[4001 / 4].bComplete);
}

}  // namespace
