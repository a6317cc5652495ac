#include "study/cli/StudyCpus.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "threads/RunThreads.h"

namespace {

// The CPUs this process may run on (a Slurm task or taskset may allow fewer than the machine has).
unsigned UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
}

}  // namespace

// A tick waits for its slowest thread, and a thread that shares a CPU with another makes every
// tick wait.
long ReadThreads(unsigned* pThreads) {
  size_t sizeThreadBase = 0;
  const long lResult = glb.PropertyBag.GetThreadBase(&sizeThreadBase);
  if (lResult != ERR_NOERROR) return lResult;
  sizeThreadBase = LimitThreadBase(sizeThreadBase);
  *pThreads = sizeThreadBase > 1 ? static_cast<unsigned>(sizeThreadBase) : 1u;
  const unsigned uCpus = UsableCpus();
  if (*pThreads > uCpus) {
    printf("Parallel/ThreadBase %u is more than the %u CPU%s this process may use: %u study thread%s used\n", *pThreads,
           uCpus, uCpus == 1 ? "" : "s", uCpus, uCpus == 1 ? " is" : "s are");
    *pThreads = uCpus;
  }
  return ERR_NOERROR;
}

SCpuPlan PlanCpus(const SStudySetup& setup) {
  const unsigned uBusy = setup.uThreads + (setup.settings.bWindow ? 1u : 0u);
  const unsigned uCpus = UsableCpus();
  const unsigned uFree = uCpus > uBusy ? uCpus - uBusy : 0u;
  SCpuPlan plan;
  unsigned uVideo = 0;
  if (!setup.settings.video.strPath.empty()) {
    plan.uVideoDrawers = std::min(4u, std::max(1u, uFree / 3));
    const unsigned uBeside = plan.uVideoDrawers + 1;  // the drawers and the writer's thread
    plan.iEncoderThreads = uFree >= uBeside + 2 ? static_cast<int>(std::min(4u, uFree - uBeside)) : 0;
    uVideo = uBeside + static_cast<unsigned>(plan.iEncoderThreads);
  }
  plan.bSaverPacks = uFree > uVideo;
  return plan;
}
