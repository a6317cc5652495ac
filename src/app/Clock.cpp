#include "app/Clock.h"

#include <atomic>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <climits>

namespace {
std::atomic<ClockSource> g_pClockSource{nullptr};
}

boost::posix_time::ptime LocalNow() {
  ClockSource pSource = g_pClockSource.load(std::memory_order_acquire);
  if (pSource != nullptr) return pSource();
  return boost::posix_time::second_clock::local_time();
}

long ElapsedSeconds(const boost::posix_time::ptime& ptFrom, const boost::posix_time::ptime& ptTo) {
  if (ptFrom.is_special() || ptTo.is_special()) return LONG_MAX;
  return static_cast<long>((ptTo - ptFrom).total_seconds());
}

void SetClockSource(ClockSource pSource) { g_pClockSource.store(pSource, std::memory_order_release); }
