#include "threads/Threads.h"

#include "threads/JoinThreads.h"

namespace {
const boost::posix_time::time_duration kJoinGrace = boost::posix_time::seconds(5);
}

long WaitForAllThreads(const std::vector<CMorvexThread*>& threads) { return JoinThreadRecords(threads, kJoinGrace); }

long WaitForAllThreads(const std::vector<CMorvexThreadMoving*>& threads) {
  return JoinThreadRecords(threads, kJoinGrace);
}

long WaitForAllThreads(const std::vector<CMorvexThreadSickness*>& threads) {
  return JoinThreadRecords(threads, kJoinGrace);
}
