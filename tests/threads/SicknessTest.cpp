// The worker call, the sickness step and its infection scans.
#include <dirent.h>
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "threads/JoinThreads.h"
#include "threads/Thread.h"
#include "threads/ThreadsFixture.h"

namespace {

using morvex_test::CThreadsTest;
using morvex_test::kClockBase;
using morvex_test::SetHandClock;

// Draws fixed where a random event must surely happen or surely not: 50 misses the default death
// chance of 0.1 percent and hits an infection rate of 100.
float DrawFifty() { return 50.0f; }

TEST(DoHumansOverlap, CloserThanThreeUnitsBorderExcluded) {
  EXPECT_TRUE(DoHumansOverlap(50.0f, 50.0f, 52.9f, 50.0f));
  EXPECT_TRUE(DoHumansOverlap(50.0f, 50.0f, 50.0f, 47.1f));
  EXPECT_TRUE(DoHumansOverlap(5.0f, 5.0f, 5.0f, 5.0f));
  EXPECT_TRUE(DoHumansOverlap(0.0f, 0.0f, 2.1f, 2.1f));       // 8.82
  EXPECT_FALSE(DoHumansOverlap(50.0f, 50.0f, 53.0f, 50.0f));  // exactly 3
  EXPECT_FALSE(DoHumansOverlap(50.0f, 50.0f, 50.0f, 47.0f));
  EXPECT_FALSE(DoHumansOverlap(0.0f, 0.0f, 2.13f, 2.13f));  // 9.07
  EXPECT_FALSE(DoHumansOverlap(0.0f, 0.0f, 100.0f, 0.0f));
}

struct SScanCase {
  uint64_t u64Humans;
  uint64_t u64Threads;
  uint64_t u64Chunk;
  std::vector<SIndexRange> vExpected;
};

void PrintTo(const SScanCase& c, std::ostream* pOut) { *pOut << "N " << c.u64Humans << " T " << c.u64Threads; }

class ScanRangeTable : public ::testing::TestWithParam<SScanCase> {};

TEST_P(ScanRangeTable, ConsecutiveChunksTheLastTakesTheRest) {
  const SScanCase& c = GetParam();
  const uint64_t u64Chunk = ChunkLength(c.u64Humans, c.u64Threads);
  EXPECT_EQ(c.u64Chunk, u64Chunk);
  ASSERT_EQ(c.vExpected.size(), c.u64Threads);
  std::vector<int> vVisits(c.u64Humans, 0);
  for (uint64_t i = 0; i < c.u64Threads; ++i) {
    const SIndexRange range = ChunkRange(i, c.u64Humans, c.u64Threads, u64Chunk);
    EXPECT_EQ(c.vExpected[i].u64First, range.u64First) << "thread " << i;
    EXPECT_EQ(c.vExpected[i].u64Last, range.u64Last) << "thread " << i;
    for (uint64_t k = range.u64First; k < VisitEnd(range.u64Last, c.u64Humans); ++k) ++vVisits[k];
  }
  for (uint64_t k = 0; k < c.u64Humans; ++k) EXPECT_EQ(1, vVisits[k]) << "index " << k;
}

INSTANTIATE_TEST_SUITE_P(Table, ScanRangeTable,
                         ::testing::Values(SScanCase{10, 4, 3, {{0, 2}, {3, 5}, {6, 8}, {9, 9}}},
                                           SScanCase{13, 4, 3, {{0, 2}, {3, 5}, {6, 8}, {9, 12}}},
                                           SScanCase{100, 1, 100, {{0, 99}}},
                                           SScanCase{9, 6, 2, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 8}}},
                                           SScanCase{1, 3, 0, {{0, UINT64_MAX}, {0, UINT64_MAX}, {0, 0}}}),
                         [](const ::testing::TestParamInfo<SScanCase>& info) {
                           return "N" + std::to_string(info.param.u64Humans) + "T" +
                                  std::to_string(info.param.u64Threads);
                         });

class SicknessTest : public CThreadsTest {
 protected:
  static bool PositionIs(CHuman* pHuman, float fX, float fY) {
    float fCX = -1.0f;
    float fCY = -1.0f;
    pHuman->GetCurrentPos(&fCX, &fCY);
    return fCX == fX && fCY == fY;
  }
};

TEST_F(SicknessTest, ScanInfectsOnlyHealthyHumansCloserThanThree) {
  Set("Human", "InfectionRate", "100");
  CHuman* pSick = AddHuman(50.0f, 50.0f, SICK);
  CHuman* pNear = AddHuman(52.9f, 50.0f);
  CHuman* pBorder = AddHuman(53.0f, 50.0f);
  CHuman* pBorderY = AddHuman(50.0f, 47.0f);
  CHuman* pFar = AddHuman(80.0f, 80.0f);
  CHuman* pCured = AddHuman(51.0f, 50.0f, CURED);
  CHuman* pDead = AddHuman(50.0f, 51.0f, DEAD);
  CHuman* pNearY = AddHuman(50.0f, 48.0f);
  CMorvexThreadSickness record(0, Humans()->size() - 1, pSick);

  ThreadProcessSickness(&record);

  EXPECT_EQ(SICK, pSick->GetLivingStatus());
  EXPECT_EQ(INFECTED, pNear->GetLivingStatus());
  EXPECT_EQ(INFECTED, pNearY->GetLivingStatus());
  EXPECT_EQ(HEALTHY, pBorder->GetLivingStatus());
  EXPECT_EQ(HEALTHY, pBorderY->GetLivingStatus());
  EXPECT_EQ(HEALTHY, pFar->GetLivingStatus());
  EXPECT_EQ(CURED, pCured->GetLivingStatus());
  EXPECT_EQ(DEAD, pDead->GetLivingStatus());
}

TEST_F(SicknessTest, ScanStaysWithinItsRangeAndTheVector) {
  Set("Human", "InfectionRate", "100");
  CHuman* pSick = AddHuman(50.0f, 50.0f, SICK);
  for (int i = 0; i < 4; ++i) AddHuman(51.0f, 50.0f);

  CMorvexThreadSickness middle(2, 3, pSick);
  ThreadProcessSickness(&middle);
  CMorvexThreadSickness beyond(5, 9, pSick);
  ThreadProcessSickness(&beyond);
  CMorvexThreadSickness empty(0, UINT64_MAX, pSick);
  ThreadProcessSickness(&empty);

  const LIVINGSTATUS eExpected[] = {SICK, HEALTHY, INFECTED, INFECTED, HEALTHY};
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(eExpected[k], (*Humans())[k]->GetLivingStatus()) << k;
}

TEST_F(SicknessTest, InfectionFollowsTheDrawAgainstTheRate) {
  // Default rate 5: infected when the draw is at most 5.
  CHuman* pSick = AddHuman(0.0f, 0.0f, SICK);
  CHuman* pNear = AddHuman(1.0f, 0.0f);
  CMorvexThreadSickness record(0, 1, pSick);
  SetPercentDrawSource([] { return 5.5f; });
  ThreadProcessSickness(&record);
  EXPECT_EQ(HEALTHY, pNear->GetLivingStatus());
  SetPercentDrawSource([] { return 5.0f; });
  ThreadProcessSickness(&record);
  EXPECT_EQ(INFECTED, pNear->GetLivingStatus());
}

struct SCallCase {
  int iStatus;
  int iAfter;
  bool bMessage;
};

void PrintTo(const SCallCase& c, std::ostream* pOut) { *pOut << "status " << c.iStatus; }

class WorkerCall : public SicknessTest, public ::testing::WithParamInterface<SCallCase> {};

TEST_P(WorkerCall, MovesTheLivingStatusOn) {
  SetHandClock(0);
  CHuman* pHuman = AddHuman(1.0f, 2.0f);
  pHuman->SetLivingStatus(static_cast<LIVINGSTATUS>(GetParam().iStatus));

  testing::internal::CaptureStdout();
  pHuman->OnThreadCall(Humans());
  EXPECT_EQ(GetParam().bMessage ? "Error could not get the right LivingStatus \n" : "",
            testing::internal::GetCapturedStdout());
  EXPECT_EQ(GetParam().iAfter, static_cast<int>(pHuman->GetLivingStatus()));
  if (GetParam().iStatus == INFECTED) {
    EXPECT_EQ(kClockBase, pHuman->GetSickStartTime());
  } else {
    EXPECT_TRUE(pHuman->GetSickStartTime().is_not_a_date_time());
  }
  EXPECT_TRUE(PositionIs(pHuman, 1.0f, 2.0f));
}

INSTANTIATE_TEST_SUITE_P(Table, WorkerCall,
                         ::testing::Values(SCallCase{HEALTHY, HEALTHY, false}, SCallCase{DEAD, DEAD, false},
                                           SCallCase{CURED, HEALTHY, false}, SCallCase{INFECTED, SICK, false},
                                           SCallCase{0, 0, true}, SCallCase{6, 6, true}),
                         [](const ::testing::TestParamInfo<SCallCase>& info) {
                           return "Status" + std::to_string(info.param.iStatus);
                         });

TEST_F(SicknessTest, DeathRateOfAThousandKillsBeforeTheScan) {
  Set("Human", "DeathRate", "1000");
  Set("Human", "InfectionRate", "100");
  CHuman* pSick = AddHuman(10.0f, 10.0f, SICK, 90.0f, 90.0f);
  CHuman* pNear = AddHuman(11.0f, 10.0f);

  pSick->OnThreadCall(Humans());

  EXPECT_EQ(DEAD, pSick->GetLivingStatus());
  EXPECT_EQ(HEALTHY, pNear->GetLivingStatus());
  float fX = 0.0f;
  float fY = 0.0f;
  pSick->GetWork(&fX, &fY);
  EXPECT_EQ(10.0f, fX);
  EXPECT_EQ(10.0f, fY);
}

TEST_F(SicknessTest, AStepScansEveryRangeAndCuresAnUnstampedSickness) {
  SetPercentDrawSource(DrawFifty);
  Set("Human", "InfectionRate", "100");
  Set("Parallel", "ThreadOverlapCheck", "2");
  CHuman* pFarFirst = AddHuman(0.0f, 0.0f);
  CHuman* pNearFirst = AddHuman(49.0f, 50.0f);
  CHuman* pSick = AddHuman(50.0f, 50.0f, SICK);
  CHuman* pNearLast = AddHuman(50.0f, 52.0f);
  CHuman* pFarLast = AddHuman(50.0f, 53.5f);

  const auto start = std::chrono::steady_clock::now();
  pSick->OnThreadCall(Humans());
  const auto elapsed = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(CURED, pSick->GetLivingStatus());
  EXPECT_EQ(INFECTED, pNearFirst->GetLivingStatus());
  EXPECT_EQ(INFECTED, pNearLast->GetLivingStatus());
  EXPECT_EQ(HEALTHY, pFarFirst->GetLivingStatus());
  EXPECT_EQ(HEALTHY, pFarLast->GetLivingStatus());
  // Two scan threads, 250 ms apart.
  EXPECT_GE(elapsed, std::chrono::milliseconds(500));
}

TEST_F(SicknessTest, APopulationOfOneStillStartsEveryScan) {
  SetPercentDrawSource(DrawFifty);
  Set("Parallel", "ThreadOverlapCheck", "3");
  CHuman* pSick = AddHuman(50.0f, 50.0f, SICK);

  const auto start = std::chrono::steady_clock::now();
  pSick->OnThreadCall(Humans());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(750));
  EXPECT_EQ(CURED, pSick->GetLivingStatus());
}

struct SCureCase {
  long lStepAt;  // clock of the sickness step, seconds after the stamp
  LIVINGSTATUS eAfter;
};

void PrintTo(const SCureCase& c, std::ostream* pOut) { *pOut << "step at " << c.lStepAt; }

class SicknessEnd : public SicknessTest, public ::testing::WithParamInterface<SCureCase> {};

TEST_P(SicknessEnd, LastsThreeCyclesInWholeSeconds) {
  SetPercentDrawSource(DrawFifty);
  Set("Country", "CycleDuration", "2");
  CHuman* pHuman = AddHuman(50.0f, 50.0f, INFECTED);
  SetHandClock(0);
  pHuman->OnThreadCall(Humans());  // SICK, stamped at 0
  ASSERT_EQ(SICK, pHuman->GetLivingStatus());

  SetHandClock(GetParam().lStepAt);
  pHuman->OnThreadCall(Humans());
  EXPECT_EQ(GetParam().eAfter, pHuman->GetLivingStatus());
}

INSTANTIATE_TEST_SUITE_P(Table, SicknessEnd,
                         ::testing::Values(SCureCase{0, SICK}, SCureCase{6, SICK}, SCureCase{7, CURED},
                                           // A clock set back past the stamp gives a huge unsigned count.
                                           SCureCase{-10, CURED}),
                         [](const ::testing::TestParamInfo<SCureCase>& info) {
                           const long lAt = info.param.lStepAt;
                           return "StepAt" + std::string(lAt < 0 ? "Minus" : "") + std::to_string(lAt < 0 ? -lAt : lAt);
                         });

TEST_F(SicknessTest, WithoutACycleDurationASicknessLastsSixSeconds) {
  SetPercentDrawSource(DrawFifty);
  CHuman* pHuman = AddHuman(50.0f, 50.0f, INFECTED);
  SetHandClock(0);
  pHuman->OnThreadCall(Humans());
  SetHandClock(6);
  pHuman->OnThreadCall(Humans());
  EXPECT_EQ(SICK, pHuman->GetLivingStatus());
  SetHandClock(7);
  pHuman->OnThreadCall(Humans());
  EXPECT_EQ(CURED, pHuman->GetLivingStatus());
}

size_t ThreadsOfThisProcess() {
  size_t sizeCount = 0;
  DIR* pDir = opendir("/proc/self/task");
  if (pDir == nullptr) return 0;
  while (dirent* pEntry = readdir(pDir)) {
    if (pEntry->d_name[0] != '.') ++sizeCount;
  }
  closedir(pDir);
  return sizeCount;
}

TEST_F(SicknessTest, AStopRequestMidStepJoinsAndFreesItsScans) {
  SetPercentDrawSource(DrawFifty);
  // Forty scans would take ten seconds; the worker is stopped long before.
  Set("Parallel", "ThreadOverlapCheck", "40");
  CHuman* pSick = AddHuman(50.0f, 50.0f, SICK);
  for (int i = 0; i < 20; ++i) AddHuman(static_cast<float>(i), 0.0f);
  // A first thread makes any helper thread of the runtime (a sanitizer's, say) exist before counting.
  boost::thread([] {}).join();
  const size_t sizeThreadsBefore = ThreadsOfThisProcess();

  std::vector<CMorvexThread*> vWorkers{new CMorvexThread(0, Humans()->size() - 1)};
  vWorkers[0]->SetThreadProc(new boost::thread(ThreadWorkDivideIsRunning, vWorkers[0]));
  JoinThreadRecords(vWorkers, boost::posix_time::milliseconds(600));

  // Stopped in the middle: neither finished nor cured, and no scan thread is left.
  EXPECT_TRUE(vWorkers[0]->IsRunning());
  EXPECT_EQ(SICK, pSick->GetLivingStatus());
  EXPECT_EQ(sizeThreadsBefore, ThreadsOfThisProcess());
  FreeThreadRecords(&vWorkers);
}

}  // namespace
