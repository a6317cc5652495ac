// How many threads a study's ticks run on: Parallel/ThreadBase, never more than the CPUs the
// process may use (a Slurm task or taskset may allow fewer than the machine has), since a tick
// waits for its slowest thread and a thread sharing a CPU with another makes every tick wait.
// Any thread, before the study is built.
#pragma once

#include <string>

class CMorvexPropertyBag;

// The CPUs this process may run on.
unsigned UsableCpus();

// Parallel/ThreadBase of the bag, at most one a CPU; *pWarning the line that says so when it was
// more ("Parallel/ThreadBase 4 is more than the 1 CPU this process may use: 1 study thread is
// used"), else empty. 0 or the code of the setting.
long ReadStudyThreads(CMorvexPropertyBag* pBag, unsigned* pThreads, std::string* pWarning);
