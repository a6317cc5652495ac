// The tuner on a simulated clock: it keeps every thread on a quiet machine at little cost, moves
// to fewer threads when they are faster (a crowded machine), and comes back when that changes.
#include <gtest/gtest.h>

#include <functional>

#include "study/run/ThreadTuner.h"

namespace {

// Runs ticks for dSeconds of simulated time; dTickSeconds(threads) says how long a tick takes.
// Returns the share of the ticks that ran on one thread.
double ShareOnOneThread(CThreadTuner* pTuner, double* pNow, double dSeconds,
                        const std::function<double(unsigned)>& dTickSeconds) {
  uint64_t u64Ticks = 0, u64OnOne = 0;
  for (const double dEnd = *pNow + dSeconds; *pNow < dEnd; ++u64Ticks) {
    const unsigned uThreads = pTuner->Threads();
    u64OnOne += uThreads == 1 ? 1 : 0;
    const double dTook = dTickSeconds(uThreads);
    *pNow += dTook;
    pTuner->TickTook(dTook, *pNow);
  }
  return static_cast<double>(u64OnOne) / static_cast<double>(u64Ticks);
}

// Two threads take 1 ms a tick, one 1.8 ms.
double Quiet(unsigned uThreads) { return uThreads == 2 ? 0.001 : 0.0018; }
// Beside busy processes two threads wait for each other: 3 ms; one thread 2 ms.
double Crowded(unsigned uThreads) { return uThreads == 2 ? 0.003 : 0.002; }

TEST(ThreadTuner, StaysWithEveryThreadOnAQuietMachine) {
  CThreadTuner tuner(2);
  double dNow = 0.0;
  EXPECT_EQ(tuner.Threads(), 2u);
  EXPECT_LT(ShareOnOneThread(&tuner, &dNow, 120.0, Quiet), 0.01);
  EXPECT_EQ(tuner.Threads(), 2u);
}

TEST(ThreadTuner, FollowsTheMachineWhenItGetsCrowdedAndQuietAgain) {
  CThreadTuner tuner(2);
  double dNow = 0.0;
  ShareOnOneThread(&tuner, &dNow, 30.0, Quiet);
  EXPECT_GT(ShareOnOneThread(&tuner, &dNow, 60.0, Crowded), 0.8);
  EXPECT_LT(ShareOnOneThread(&tuner, &dNow, 60.0, Quiet), 0.2);
  EXPECT_EQ(tuner.Threads(), 2u);
}

TEST(ThreadTuner, OneThreadGivenStaysOne) {
  CThreadTuner tuner(1);
  double dNow = 0.0;
  EXPECT_EQ(ShareOnOneThread(&tuner, &dNow, 10.0, Crowded), 1.0);
}

}  // namespace
