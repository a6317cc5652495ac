// The simulation worker's one pass over its range.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "threads/Thread.h"
#include "threads/ThreadsFixture.h"

namespace {

// A visited INFECTED human becomes SICK; with every draw at 0 a second visit would kill it.
float DrawZero() { return 0.0f; }

struct SPassCase {
  const char* szName;
  size_t sizeHumans;
  uint64_t u64First;
  uint64_t u64Last;
  std::vector<size_t> vVisited;
};

void PrintTo(const SPassCase& c, std::ostream* pOut) { *pOut << c.szName; }

class WorkerPass : public morvex_test::CThreadsTest, public ::testing::WithParamInterface<SPassCase> {};

TEST_P(WorkerPass, VisitsOnlyTheExistingIndicesOfItsRangeOnce) {
  SetPercentDrawSource(DrawZero);
  for (size_t i = 0; i < GetParam().sizeHumans; ++i) AddHuman(static_cast<float>(i) * 10.0f, 0.0f, INFECTED);
  CMorvexThread record(GetParam().u64First, GetParam().u64Last);

  ThreadWorkDivideIsRunning(&record);

  EXPECT_FALSE(record.IsRunning());
  std::vector<LIVINGSTATUS> vExpected(GetParam().sizeHumans, INFECTED);
  for (size_t i : GetParam().vVisited) vExpected[i] = SICK;
  for (size_t i = 0; i < GetParam().sizeHumans; ++i) {
    EXPECT_EQ(vExpected[i], (*Humans())[i]->GetLivingStatus()) << "index " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkerPass,
    ::testing::Values(SPassCase{"Whole", 5, 0, 4, {0, 1, 2, 3, 4}}, SPassCase{"Middle", 5, 1, 2, {1, 2}},
                      SPassCase{"PartlyBeyond", 5, 3, 20, {3, 4}}, SPassCase{"WhollyBeyond", 5, 7, 9, {}},
                      SPassCase{"FirstAfterLast", 5, 4, 2, {}}, SPassCase{"EndsAtZero", 5, 0, UINT64_MAX, {}},
                      SPassCase{"LastIndexMax", 5, 3, UINT64_MAX, {}},
                      SPassCase{"EmptyPopulation", 0, 0, UINT64_MAX, {}},
                      SPassCase{"EmptyPopulationPlainRange", 0, 0, 3, {}}),
    [](const ::testing::TestParamInfo<SPassCase>& info) { return info.param.szName; });

}  // namespace
