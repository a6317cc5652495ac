// Joining thread records: one shared deadline, then interruption until the thread has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/chrono.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/thread.hpp>
#include <ostream>
#include <vector>

#include "threads/JoinThreads.h"
#include "threads/Threads.h"

namespace {

using boost::posix_time::microsec_clock;
using boost::posix_time::milliseconds;
using boost::posix_time::ptime;

// A thread that never ends by itself: it sleeps in short interruptible steps and notes when a
// stop request reached it. iIgnore requests are swallowed before it gives in.
struct SStubbornThread {
  std::atomic<int> iRequestsSeen{0};
  std::atomic<long> lStoppedAtMicros{0};
  int iIgnore = 0;

  void operator()() {
    for (;;) {
      try {
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
      } catch (const boost::thread_interrupted&) {
        const int iSeen = ++iRequestsSeen;
        if (iSeen > iIgnore) {
          lStoppedAtMicros =
              (microsec_clock::universal_time() - ptime(boost::gregorian::date(2000, 1, 1))).total_microseconds();
          throw;
        }
      }
    }
  }
};

long MicrosNow() {
  return (microsec_clock::universal_time() - ptime(boost::gregorian::date(2000, 1, 1))).total_microseconds();
}

void StartOn(CMorvexThread* pRecord, SStubbornThread* pBody) {
  pRecord->SetThreadProc(new boost::thread([pBody] { (*pBody)(); }));
}

class JoinTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeThreadRecords(&vRecords); }
  std::vector<CMorvexThread*> vRecords;
};

TEST_F(JoinTest, EmptyVectorsReturnAtOnce) {
  const long lStart = MicrosNow();
  EXPECT_EQ(0, WaitForAllThreads(std::vector<CMorvexThread*>{}));
  EXPECT_EQ(0, WaitForAllThreads(std::vector<CMorvexThreadMoving*>{}));
  EXPECT_EQ(0, WaitForAllThreads(std::vector<CMorvexThreadSickness*>{}));
  EXPECT_LT(MicrosNow() - lStart, 1000000);
}

TEST_F(JoinTest, ThreadsThatEndByThemselvesAreJoinedWithoutARequest) {
  std::atomic<int> iEnded{0};
  for (int i = 0; i < 3; ++i) {
    CMorvexThread* pRecord = new CMorvexThread(0, 0);
    vRecords.push_back(pRecord);
    pRecord->SetThreadProc(new boost::thread([pRecord, &iEnded] {
      ++iEnded;
      pRecord->ThreadIsFinished();
    }));
  }
  // A record whose thread was never started is passed over.
  vRecords.push_back(new CMorvexThread(0, 0));

  EXPECT_EQ(0, WaitForAllThreads(vRecords));
  EXPECT_EQ(3, iEnded.load());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(vRecords[i]->GetThreadProc()->joinable());
    EXPECT_FALSE(vRecords[i]->IsRunning());
  }
  // Joining again is harmless.
  EXPECT_EQ(0, WaitForAllThreads(vRecords));
}

TEST_F(JoinTest, ALateThreadIsInterruptedOnlyAfterTheDeadline) {
  SStubbornThread body;
  vRecords.push_back(new CMorvexThread(0, 0));
  StartOn(vRecords[0], &body);

  const long lCalled = MicrosNow();
  EXPECT_EQ(0, JoinThreadRecords(vRecords, milliseconds(300)));

  EXPECT_FALSE(vRecords[0]->GetThreadProc()->joinable());
  EXPECT_EQ(1, body.iRequestsSeen.load());
  EXPECT_GE(body.lStoppedAtMicros.load() - lCalled, 300000);
  // Ended by the request, not by finishing its work.
  EXPECT_TRUE(vRecords[0]->IsRunning());
}

TEST_F(JoinTest, RequestsAreRepeatedUntilTheThreadEnds) {
  SStubbornThread body;
  body.iIgnore = 3;
  vRecords.push_back(new CMorvexThread(0, 0));
  StartOn(vRecords[0], &body);

  EXPECT_EQ(0, JoinThreadRecords(vRecords, milliseconds(100)));
  EXPECT_FALSE(vRecords[0]->GetThreadProc()->joinable());
  EXPECT_EQ(4, body.iRequestsSeen.load());
}

TEST_F(JoinTest, TheDeadlineIsSharedByAllThreadsOfTheCall) {
  // The first thread ends by itself after 2 s; the second never does. With a grace of 2.5 s it
  // must be stopped about 2.5 s after the call, not 2.5 s after the first join (4.5 s).
  SStubbornThread second;
  vRecords.push_back(new CMorvexThread(0, 0));
  vRecords.push_back(new CMorvexThread(0, 0));
  vRecords[0]->SetThreadProc(new boost::thread([] { boost::this_thread::sleep_for(boost::chrono::seconds(2)); }));
  StartOn(vRecords[1], &second);

  const long lCalled = MicrosNow();
  EXPECT_EQ(0, JoinThreadRecords(vRecords, milliseconds(2500)));
  EXPECT_FALSE(vRecords[0]->GetThreadProc()->joinable());
  EXPECT_FALSE(vRecords[1]->GetThreadProc()->joinable());
  EXPECT_GE(second.lStoppedAtMicros.load() - lCalled, 2500000);
  EXPECT_LT(second.lStoppedAtMicros.load() - lCalled, 4000000);
}

TEST_F(JoinTest, FreeingEmptiesTheVector) {
  vRecords.push_back(new CMorvexThread(0, 0));
  vRecords.push_back(nullptr);
  vRecords[0]->SetThreadProc(new boost::thread([] {}));
  WaitForAllThreads(vRecords);
  FreeThreadRecords(&vRecords);
  EXPECT_TRUE(vRecords.empty());
}

}  // namespace
