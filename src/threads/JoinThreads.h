// The join and the release of thread records, shared by the three record types.
// Called by the thread that started the records' threads (main, or a worker for its scans).
#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread.hpp>
#include <vector>

// How often a late thread is asked again to stop once the deadline has passed.
constexpr long JOIN_RETRY_MILLISECONDS = 50;

// Joins the threads in vector order with one deadline tdGrace from now. A thread still running at
// the deadline is interrupted and joined again, until it has ended. Null records, records without a
// thread and threads already joined are passed over. Always 0.
template <typename TRecord>
long JoinThreadRecords(const std::vector<TRecord*>& vRecords, boost::posix_time::time_duration tdGrace) {
  const boost::posix_time::ptime ptDeadline = boost::posix_time::microsec_clock::universal_time() + tdGrace;
  for (TRecord* pRecord : vRecords) {
    boost::thread* pThread = pRecord == nullptr ? nullptr : pRecord->GetThreadProc();
    if (pThread == nullptr || !pThread->joinable()) continue;
    if (pThread->timed_join(ptDeadline)) continue;
    // Late: keep asking it to stop. A short rolling deadline instead of the passed one, so the
    // wait does not spin on a thread that ignores the request for a while.
    do {
      pThread->interrupt();
    } while (!pThread->timed_join(boost::posix_time::microsec_clock::universal_time() +
                                  boost::posix_time::milliseconds(JOIN_RETRY_MILLISECONDS)));
  }
  return 0;
}

// Frees the records in vector order: each thread object is detached (a no-op once joined) and
// deleted, then the record; the vector is emptied. Only after JoinThreadRecords.
template <typename TRecord>
void FreeThreadRecords(std::vector<TRecord*>* pRecords) {
  for (TRecord* pRecord : *pRecords) {
    if (pRecord == nullptr) continue;
    boost::thread* pThread = pRecord->GetThreadProc();
    if (pThread != nullptr) {
      pThread->detach();
      delete pThread;
    }
    delete pRecord;
  }
  pRecords->clear();
}
