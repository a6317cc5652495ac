// Joins of the thread records. Not built yet.
#include "threads/Threads.h"

long WaitForAllThreads(const std::vector<CMorvexThread*>&) { return 0; }
long WaitForAllThreads(const std::vector<CMorvexThreadMoving*>&) { return 0; }
long WaitForAllThreads(const std::vector<CMorvexThreadSickness*>&) { return 0; }
