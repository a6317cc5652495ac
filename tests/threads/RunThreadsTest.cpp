// Start of the run: the workers' index ranges, the ThreadBase limit, the bag's codes and the
// records that CreateThreadsAndRun leaves for the final joins.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "config/PropertyErrors.h"
#include "threads/JoinThreads.h"
#include "threads/RunThreads.h"
#include "threads/Thread.h"
#include "threads/ThreadsFixture.h"

namespace {

using morvex_test::CThreadsTest;

// A number of humans and of threads with the ranges expected, one per worker. Both ends of a range
// are inclusive: {0, 2} stands for humans 0, 1 and 2.
struct SRangeCase {
  uint64_t u64Humans;
  size_t sizeThreads;
  std::vector<SIndexRange> vExpected;
};

void PrintTo(const SRangeCase& c, std::ostream* pOut) { *pOut << "N " << c.u64Humans << " T " << c.sizeThreads; }

// With an inclusive last index, an end before human 0 is 0 - 1, which wraps to the largest value.
// VisitEnd has to turn it back into 0, or such a worker would visit everyone.
const uint64_t kEmptyEnd = UINT64_MAX;  // a range that ends at 0

class WorkerRangeTable : public ::testing::TestWithParam<SRangeCase> {};

TEST_P(WorkerRangeTable, GivesTheBlocksInStartOrder) {
  const std::vector<SIndexRange> vRanges = WorkerRanges(GetParam().u64Humans, GetParam().sizeThreads);
  // Stops on a wrong count, because the loop indexes vExpected by the size of vRanges.
  ASSERT_EQ(GetParam().vExpected.size(), vRanges.size());
  for (size_t k = 0; k < vRanges.size(); ++k) {
    EXPECT_EQ(GetParam().vExpected[k].u64First, vRanges[k].u64First) << "worker " << k;
    EXPECT_EQ(GetParam().vExpected[k].u64Last, vRanges[k].u64Last) << "worker " << k;
  }
}

// The rows fit a block of N / T rounded to the nearest whole number, with the last worker running
// to the last human. 10 / 4 = 2.5 gives blocks of 3 and leaves {9, 9}; 9 / 4 = 2.25 gives blocks
// of 2 and a last range of {6, 8}. For 3 humans and 5 threads the block is 1, so {3, 3} and {4, 2}
// start past the last human and must visit nobody.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkerRangeTable,
    ::testing::Values(SRangeCase{10, 3, {{0, 2}, {3, 5}, {6, 9}}}, SRangeCase{10, 4, {{0, 2}, {3, 5}, {6, 8}, {9, 9}}},
                      SRangeCase{9, 4, {{0, 1}, {2, 3}, {4, 5}, {6, 8}}}, SRangeCase{5, 2, {{0, 2}, {3, 4}}},
                      SRangeCase{3, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 2}}},
                      SRangeCase{1, 3, {{0, kEmptyEnd}, {0, kEmptyEnd}, {0, 0}}},
                      // One worker, also for 0 (no number in the setting) and for no humans.
                      SRangeCase{10, 1, {{0, 9}}}, SRangeCase{10, 0, {{0, 9}}}, SRangeCase{0, 1, {{0, kEmptyEnd}}},
                      SRangeCase{0, 3, {{0, kEmptyEnd}, {0, kEmptyEnd}, {0, kEmptyEnd}}}),
    [](const ::testing::TestParamInfo<SRangeCase>& info) {
      // gtest wants unique names of letters and digits; the N and T keep the two numbers apart.
      return "N" + std::to_string(info.param.u64Humans) + "T" + std::to_string(info.param.sizeThreads);
    });

TEST(WorkerRanges, EveryHumanFallsInExactlyOneRange) {
  // Going up to 70 humans passes the largest thread count, 64, so both fewer and more humans than
  // threads are covered.
  for (uint64_t u64Humans = 0; u64Humans <= 70; ++u64Humans) {
    for (size_t sizeThreads = 0; sizeThreads <= MAX_THREAD_BASE; ++sizeThreads) {
      std::vector<int> vVisits(u64Humans, 0);
      for (const SIndexRange& range : WorkerRanges(u64Humans, sizeThreads)) {
        // VisitEnd gives an exclusive end. It must not exceed u64Humans, since the range's own
        // last index can lie beyond the humans and vVisits has no element there.
        for (uint64_t i = range.u64First; i < VisitEnd(range.u64Last, u64Humans); ++i) ++vVisits[i];
      }
      for (uint64_t i = 0; i < u64Humans; ++i) {
        // A count of 0 is a gap between ranges, 2 an overlap.
        ASSERT_EQ(1, vVisits[i]) << "N " << u64Humans << " T " << sizeThreads << " index " << i;
      }
    }
  }
}

TEST(ThreadBaseLimit, KeepsCountsUpToTheMaximum) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(0u, LimitThreadBase(0));
  EXPECT_EQ(4u, LimitThreadBase(4));
  EXPECT_EQ(MAX_THREAD_BASE, LimitThreadBase(MAX_THREAD_BASE));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(ThreadBaseLimit, CutsLargerCountsWithANotice) {
  // A negative ThreadBase reads as 2^64 - 1.
  for (size_t sizeAsked : {MAX_THREAD_BASE + 1, static_cast<size_t>(1000000), SIZE_MAX}) {
    // Captured anew for each count, so the comparison with the whole output also proves that the
    // notice is printed just once.
    testing::internal::CaptureStdout();
    EXPECT_EQ(MAX_THREAD_BASE, LimitThreadBase(sizeAsked));
    EXPECT_EQ("Parallel/ThreadBase " + std::to_string(sizeAsked) + " is more than 64, 64 simulation threads are used\n",
              testing::internal::GetCapturedStdout());
  }
  // The cut count still covers everyone: only the last worker has humans when there are few.
  const std::vector<SIndexRange> vRanges = WorkerRanges(10, LimitThreadBase(SIZE_MAX));
  ASSERT_EQ(MAX_THREAD_BASE, vRanges.size());
  // 10 / 64 rounds to a block of 0, so the first 63 ranges are empty and the last one still starts
  // at 0.
  EXPECT_EQ(0u, vRanges.back().u64First);
  EXPECT_EQ(9u, vRanges.back().u64Last);
}

// Holds the records that CreateThreadsAndRun hands out and frees them after each test, with the
// clock set so that the movement thread soon ends by itself.
class CreateThreadsTest : public CThreadsTest {
 protected:
  void SetUp() override {
    CThreadsTest::SetUp();
    // The movement thread ends after its first pass: the run's duration has long passed.
    Set("Parallel", "SimulationDuration", "1");
    glb.ptStartTime = morvex_test::kClockBase;
    morvex_test::SetHandClock(100);
  }
  // Joins before freeing, because a running thread still uses its record. This also covers a test
  // that an ASSERT left early; after a complete test the second join does nothing.
  void TearDown() override {
    WaitForAllThreads(vThreads);
    WaitForAllThreads(vMoving);
    FreeThreadRecords(&vThreads);
    FreeThreadRecords(&vMoving);
    CThreadsTest::TearDown();
  }
  std::vector<CMorvexThread*> vThreads;
  std::vector<CMorvexThreadMoving*> vMoving;
};

TEST_F(CreateThreadsTest, MissingSectionStartsNothing) {
  // Also removes the SimulationDuration that SetUp stored, so the Parallel section itself is gone.
  // That is what sets this case apart from a missing key.
  glb.PropertyBag.RemoveProperties(nullptr, nullptr);
  EXPECT_EQ(PROP_ERR_SECTION_DEFAULT_USED, CreateThreadsAndRun(&vThreads, &vMoving));
  EXPECT_TRUE(vThreads.empty());
  EXPECT_TRUE(vMoving.empty());
}

TEST_F(CreateThreadsTest, MissingKeyStartsNothing) {
  // The section exists (SimulationDuration) but has no ThreadBase.
  EXPECT_EQ(PROP_ERR_KEY_DEFAULT_USED, CreateThreadsAndRun(&vThreads, &vMoving));
  EXPECT_TRUE(vThreads.empty());
  // The movement thread must not have started either, so ThreadBase has to be checked before any
  // thread is created.
  EXPECT_TRUE(vMoving.empty());
}

// Every worker call on an INFECTED human makes it SICK; a second call would run a sickness step,
// whose death draw (fixed at 0 here) kills. So all SICK afterwards means: each visited exactly once.
float DrawZero() { return 0.0f; }

// The setting is kept as text, so that blanks and words which are no number can be tried as well.
struct SStartCase {
  const char* szThreadBase;
  size_t sizeHumans;
  std::vector<SIndexRange> vExpected;
};

void PrintTo(const SStartCase& c, std::ostream* pOut) {
  *pOut << "ThreadBase '" << c.szThreadBase << "' humans " << c.sizeHumans;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of CreateThreadsTest.
class CreateThreadsTable : public CreateThreadsTest, public ::testing::WithParamInterface<SStartCase> {};

TEST_P(CreateThreadsTable, StartsTheMovementThreadAndOneWorkerPerRange) {
  // The draw source, the setting and the humans must be in place before the call below, since the
  // workers start inside it and the ranges follow from the number of humans.
  SetPercentDrawSource(DrawZero);
  Set("Parallel", "ThreadBase", GetParam().szThreadBase);
  for (size_t i = 0; i < GetParam().sizeHumans; ++i) AddHuman(static_cast<float>(i) * 10.0f, 0.0f, INFECTED);

  ASSERT_EQ(0, CreateThreadsAndRun(&vThreads, &vMoving));
  ASSERT_EQ(1u, vMoving.size());
  ASSERT_EQ(GetParam().vExpected.size(), vThreads.size());
  for (size_t k = 0; k < vThreads.size(); ++k) {
    EXPECT_NE(nullptr, vThreads[k]->GetThreadProc());
    EXPECT_EQ(GetParam().vExpected[k].u64First, vThreads[k]->GetStartPos()) << "worker " << k;
    EXPECT_EQ(GetParam().vExpected[k].u64Last, vThreads[k]->GetEndPos()) << "worker " << k;
  }

  // The statuses below may be read only after both joins, when no worker can still change them.
  EXPECT_EQ(0, WaitForAllThreads(vThreads));
  EXPECT_EQ(0, WaitForAllThreads(vMoving));
  // A thread stopped by a request would still count as running, so this shows that the workers
  // finished their work.
  for (CMorvexThread* pRecord : vThreads) EXPECT_FALSE(pRecord->IsRunning());
  EXPECT_FALSE(vMoving[0]->IsRunning());
  for (size_t i = 0; i < GetParam().sizeHumans; ++i) EXPECT_EQ(SICK, (*Humans())[i]->GetLivingStatus()) << i;
}

// Leading blanks are skipped, while "0" and "many" both lead to one worker for all 7 humans.
// Without humans the workers asked for are still started, each with an empty range.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateThreadsTable,
    ::testing::Values(SStartCase{"4", 10, {{0, 2}, {3, 5}, {6, 8}, {9, 9}}},
                      SStartCase{"  3", 10, {{0, 2}, {3, 5}, {6, 9}}},
                      SStartCase{"5", 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 2}}},
                      SStartCase{"3", 1, {{0, kEmptyEnd}, {0, kEmptyEnd}, {0, 0}}}, SStartCase{"1", 7, {{0, 6}}},
                      SStartCase{"0", 7, {{0, 6}}}, SStartCase{"many", 7, {{0, 6}}},
                      SStartCase{"2", 0, {{0, kEmptyEnd}, {0, kEmptyEnd}}}, SStartCase{"1", 0, {{0, kEmptyEnd}}}),
    [](const ::testing::TestParamInfo<SStartCase>& info) {
      // The index keeps names unique, since dropping characters below can make different texts
      // alike: "  3" and "3" both leave "3".
      std::string strName = "Case" + std::to_string(info.index) + "N" + std::to_string(info.param.sizeHumans) + "T";
      for (const char* p = info.param.szThreadBase; *p != '\0'; ++p) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (isalnum(static_cast<unsigned char>(*p))) strName += *p;
      }
      return strName;
    });

}  // namespace
