/*
 * Reads the thread count and divides the CPUs left over between video and save packing.
 */
#include "study/cli/StudyCpus.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "frame/Helper.h"
#include "study/run/StudyThreads.h"

long ReadThreads(unsigned* pThreads) {
  std::string strWarning;
  const long lResult = ReadStudyThreads(&glb.PropertyBag, pThreads, &strWarning);
  if (!strWarning.empty()) printf("%s\n", strWarning.c_str());
  return lResult;
}

SCpuPlan PlanCpus(const SStudySetup& setup) {
  const unsigned uBusy = setup.uThreads + (setup.settings.bWindow ? 1u : 0u);
  const unsigned uCpus = UsableCpus();
  // Compared first, since the unsigned difference would wrap when more threads are busy than CPUs
  // exist.
  const unsigned uFree = uCpus > uBusy ? uCpus - uBusy : 0u;
  SCpuPlan plan;
  unsigned uVideo = 0;
  if (!setup.settings.video.strPath.empty()) {
    // With 11 free: 3 drawers, 4 with the writer, then 4 encoder threads; 8 of 11 used, so the
    // saver packs too.
    plan.uVideoDrawers = std::min(4u, std::max(1u, uFree / 3));
    const unsigned uBeside = plan.uVideoDrawers + 1;  // the drawers and the writer's thread
    plan.iEncoderThreads = uFree >= uBeside + 2 ? static_cast<int>(std::min(4u, uFree - uBeside)) : 0;
    uVideo = uBeside + static_cast<unsigned>(plan.iEncoderThreads);
  }
  plan.bSaverPacks = uFree > uVideo;
  return plan;
}
