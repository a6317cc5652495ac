// How a study run from the command line uses the CPUs the process may run on: the ticks' threads
// (Parallel/ThreadBase, never more than there are CPUs) and, beside them and the window's, the
// video's drawers and encoder and the saver's packing.
// Main thread, before the run.
#pragma once

#include "study/run/Study.h"

// How a run shares the CPUs it may use beyond the ticks' threads and the window's.
struct SCpuPlan {
  // The threads drawing a video's frames: drawing a frame takes longer than a tick, so where CPUs
  // are free, several draw in turn (up to four, a third of those free: the encoder needs its
  // share); else one.
  unsigned uVideoDrawers = 0;
  // The encoder's threads beside the drawers: more than there are CPUs for keeps the ticks'
  // threads waiting for a CPU, and each tick waits for its slowest thread. Few CPUs free (0): the
  // encoder's own choice.
  int iEncoderThreads = 0;
  // A CPU is left beside all of those for a save's packing, which then never holds up a tick.
  bool bSaverPacks = false;
};

// Parallel/ThreadBase of the program's settings, at most one a CPU (a line says so when it was
// more). 0 or the code of the setting.
long ReadThreads(unsigned* pThreads);

// The plan for the setup's threads, window and video.
SCpuPlan PlanCpus(const SStudySetup& setup);
