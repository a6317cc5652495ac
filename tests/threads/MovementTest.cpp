// The movement thread: phase rule, switching all humans at a change of mode, moving the
// travellers at every pass, and the end after the simulated duration. The clock stands still
// until the test moves it, so every outcome is decided by the test, not by timing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "threads/JoinThreads.h"
#include "threads/Thread.h"
#include "threads/ThreadsFixture.h"

namespace {

using morvex_test::g_lClockReads;
using morvex_test::kClockBase;
using morvex_test::SetHandClock;
using morvex_test::WaitUntil;

struct SModeCase {
  long lElapsed;
  long lCycle;
  MOVESTATUS eMode;
};

void PrintTo(const SModeCase& c, std::ostream* pOut) { *pOut << "E " << c.lElapsed << " cycle " << c.lCycle; }

class MovingModeTable : public ::testing::TestWithParam<SModeCase> {};

TEST_P(MovingModeTable, HomeInEvenPhasesWorkInOdd) {
  EXPECT_EQ(GetParam().eMode, MovingModeAt(GetParam().lElapsed, GetParam().lCycle));
}

INSTANTIATE_TEST_SUITE_P(Table, MovingModeTable,
                         ::testing::Values(SModeCase{0, 2, MOVINGTOHOME}, SModeCase{1, 2, MOVINGTOHOME},
                                           SModeCase{2, 2, MOVINGTOWORK}, SModeCase{3, 2, MOVINGTOWORK},
                                           SModeCase{4, 2, MOVINGTOHOME}, SModeCase{9, 2, MOVINGTOHOME},
                                           SModeCase{10, 2, MOVINGTOWORK}, SModeCase{11, 2, MOVINGTOWORK},
                                           SModeCase{1, 1, MOVINGTOWORK}, SModeCase{2, 1, MOVINGTOHOME},
                                           SModeCase{7, 1, MOVINGTOWORK}, SModeCase{61, 60, MOVINGTOWORK},
                                           // Clock set back: counts as no time passed.
                                           SModeCase{-1, 1, MOVINGTOHOME}, SModeCase{-3, 2, MOVINGTOHOME}),
                         [](const ::testing::TestParamInfo<SModeCase>& info) {
                           const long lE = info.param.lElapsed;
                           return "E" + std::string(lE < 0 ? "minus" : "") + std::to_string(lE < 0 ? -lE : lE) +
                                  "Cycle" + std::to_string(info.param.lCycle);
                         });

class MovementThread : public morvex_test::CThreadsTest {
 protected:
  void SetUp() override {
    CThreadsTest::SetUp();
    glb.ptStartTime = kClockBase;
  }
  void TearDown() override {
    JoinThreadRecords(vRecords, boost::posix_time::seconds(5));
    FreeThreadRecords(&vRecords);
    CThreadsTest::TearDown();
  }

  void Start(long lClockOffset) {
    SetHandClock(lClockOffset);
    g_lClockReads = 0;
    CMorvexThreadMoving* pRecord = new CMorvexThreadMoving();
    vRecords.push_back(pRecord);
    pRecord->SetThreadProc(new boost::thread(ThreadForMovingHumans, pRecord));
  }

  // True when the thread ended by itself (not by a stop request) within the wide margin.
  bool EndsByItself() {
    const bool bEnded = WaitUntil([this] { return !vRecords[0]->IsRunning(); });
    JoinThreadRecords(vRecords, boost::posix_time::seconds(5));
    return bEnded;
  }

  static bool StampedAt(CHuman* pHuman, long lOffset) {
    return pHuman->GetMoveStartTime() == kClockBase + boost::posix_time::seconds(lOffset);
  }
  static bool At(CHuman* pHuman, float fX, float fY) {
    float fCX = -1.0f;
    float fCY = -1.0f;
    pHuman->GetCurrentPos(&fCX, &fCY);
    return fCX == fX && fCY == fY;
  }

  std::vector<CMorvexThreadMoving*> vRecords;
};

TEST_F(MovementThread, SwitchesEveryCycleMovesTravellersAndEndsAfterTheDuration) {
  Set("Country", "CycleDuration", "2");
  Set("Parallel", "SimulationDuration", "6");
  CHuman* pWalker = AddHuman(0.0f, 0.0f, HEALTHY, 10.0f, 0.0f);
  CHuman* pDead = AddHuman(20.0f, 20.0f, HEALTHY, 30.0f, 30.0f);
  pDead->Kill();
  CHuman* pOdd = AddHuman(40.0f, 0.0f, HEALTHY, 40.0f, 10.0f);
  pOdd->SetMovingStatus(static_cast<MOVESTATUS>(0));

  testing::internal::CaptureStdout();
  Start(0);
  // Phase 0: several passes (one clock read each while nobody travels), nothing switched.
  ASSERT_TRUE(WaitUntil([] { return g_lClockReads.load() >= 4; }));
  EXPECT_TRUE(pWalker->GetMoveStartTime().is_not_a_date_time());
  EXPECT_TRUE(pOdd->GetMoveStartTime().is_not_a_date_time());
  EXPECT_TRUE(At(pWalker, 0.0f, 0.0f));

  // Phase 1: everyone, the dead too, is sent to work at the first pass; no frame drawn yet, so
  // nobody moves until the travel time has passed on the clock.
  SetHandClock(2);
  ASSERT_TRUE(WaitUntil([pOdd] { return StampedAt(pOdd, 2); }));
  EXPECT_TRUE(StampedAt(pWalker, 2));
  EXPECT_TRUE(StampedAt(pDead, 2));
  EXPECT_TRUE(At(pWalker, 0.0f, 0.0f));
  SetHandClock(3);
  ASSERT_TRUE(WaitUntil([pWalker] { return At(pWalker, 10.0f, 0.0f); }));
  EXPECT_TRUE(StampedAt(pWalker, 2));

  // Phase 2: home.
  SetHandClock(4);
  ASSERT_TRUE(WaitUntil([pOdd] { return StampedAt(pOdd, 4); }));
  SetHandClock(5);
  ASSERT_TRUE(WaitUntil([pWalker] { return At(pWalker, 0.0f, 0.0f); }));

  // E = 6 is not past the duration of 6: the passes go on (three clock reads per pass now).
  SetHandClock(6);
  ASSERT_TRUE(WaitUntil([pOdd] { return StampedAt(pOdd, 6); }));
  const long lReads = g_lClockReads.load();
  ASSERT_TRUE(WaitUntil([lReads] { return g_lClockReads.load() >= lReads + 8; }));
  EXPECT_TRUE(vRecords[0]->IsRunning());

  SetHandClock(7);
  EXPECT_TRUE(EndsByItself());
  const std::string strOut = testing::internal::GetCapturedStdout();

  // Before the first switch the human with moving status 0 was reported at every pass.
  const std::string strMessage = "Could not get the right movingstatus \n";
  size_t sizeCount = 0;
  for (size_t pos = strOut.find(strMessage); pos != std::string::npos; pos = strOut.find(strMessage, pos + 1)) {
    ++sizeCount;
  }
  EXPECT_GE(sizeCount, 4u);
  EXPECT_EQ(sizeCount * strMessage.size(), strOut.size());
  // The dead were switched but never moved.
  EXPECT_TRUE(At(pDead, 20.0f, 20.0f));
  EXPECT_EQ(MOVINGTOWORK, pDead->GetMoveStatus());
  EXPECT_EQ(NOTMOVING, pWalker->GetMoveStatus());
  EXPECT_TRUE(At(pWalker, 10.0f, 0.0f));
}

TEST_F(MovementThread, AnOddFirstPhaseSendsEveryoneToWorkAtOnce) {
  Set("Country", "CycleDuration", "2");
  Set("Parallel", "SimulationDuration", "1");
  CHuman* pWalker = AddHuman(0.0f, 0.0f, HEALTHY, 10.0f, 0.0f);

  Start(3);
  EXPECT_TRUE(EndsByItself());
  EXPECT_TRUE(StampedAt(pWalker, 3));
  EXPECT_EQ(MOVINGTOWORK, pWalker->GetMoveStatus());
}

TEST_F(MovementThread, AClockSetBackCountsAsNoTimePassed) {
  Set("Country", "CycleDuration", "10");
  Set("Parallel", "SimulationDuration", "1");
  CHuman* pWalker = AddHuman(0.0f, 0.0f, HEALTHY, 10.0f, 0.0f);

  Start(-5);
  ASSERT_TRUE(WaitUntil([] { return g_lClockReads.load() >= 4; }));
  EXPECT_TRUE(vRecords[0]->IsRunning());

  // Reaching the duration is not enough; passing it ends the thread.
  SetHandClock(1);
  const long lReads = g_lClockReads.load();
  ASSERT_TRUE(WaitUntil([lReads] { return g_lClockReads.load() >= lReads + 3; }));
  EXPECT_TRUE(vRecords[0]->IsRunning());
  SetHandClock(2);
  EXPECT_TRUE(EndsByItself());
  EXPECT_TRUE(pWalker->GetMoveStartTime().is_not_a_date_time());
}

TEST_F(MovementThread, AStopRequestEndsItAtItsSleep) {
  Set("Parallel", "SimulationDuration", "1000");
  AddHuman(0.0f, 0.0f);
  Start(0);
  ASSERT_TRUE(WaitUntil([] { return g_lClockReads.load() >= 2; }));
  JoinThreadRecords(vRecords, boost::posix_time::milliseconds(0));
  EXPECT_FALSE(vRecords[0]->GetThreadProc()->joinable());
  // Stopped, not finished.
  EXPECT_TRUE(vRecords[0]->IsRunning());
}

}  // namespace
