// Start of the movement thread and the simulation workers. Main thread only.
#pragma once

#include <vector>

#include "threads/Threads.h"

// Starts the movement thread, then Parallel/ThreadBase simulation workers over consecutive index
// ranges, 250 ms apart, appending their records. 0, or the bag's 20052/20054 with nothing started.
long CreateThreadsAndRun(std::vector<CMorvexThread*>* pThreads, std::vector<CMorvexThreadMoving*>* pMovingThreads);
