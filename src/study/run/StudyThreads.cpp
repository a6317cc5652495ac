#include "study/run/StudyThreads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "config/MorvexPropertyBag.h"
#include "frame/Management.h"
#include "threads/RunThreads.h"

unsigned UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
}

long ReadStudyThreads(CMorvexPropertyBag* pBag, unsigned* pThreads, std::string* pWarning) {
  pWarning->clear();
  size_t sizeThreadBase = 0;
  const long lResult = pBag->GetThreadBase(&sizeThreadBase);
  if (lResult != ERR_NOERROR) return lResult;
  sizeThreadBase = LimitThreadBase(sizeThreadBase);
  *pThreads = sizeThreadBase > 1 ? static_cast<unsigned>(sizeThreadBase) : 1u;
  const unsigned uCpus = UsableCpus();
  if (*pThreads > uCpus) {
    const bool bOne = uCpus == 1;
    *pWarning = "Parallel/ThreadBase " + std::to_string(*pThreads) + " is more than the " + std::to_string(uCpus) +
                (bOne ? " CPU" : " CPUs") + " this process may use: " + std::to_string(uCpus) +
                (bOne ? " study thread is used" : " study threads are used");
    *pThreads = uCpus;
  }
  return ERR_NOERROR;
}
