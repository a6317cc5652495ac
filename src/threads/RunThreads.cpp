// Start of the simulation threads. Not built yet.
#include "threads/RunThreads.h"

long CreateThreadsAndRun(std::vector<CMorvexThread*>*, std::vector<CMorvexThreadMoving*>*) { return 0; }
