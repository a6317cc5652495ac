// The CPUs of a study run's threads whatever OpenMP binding the environment asks for
// (OMP_PROC_BIND, OMP_PLACES, GOMP_CPU_AFFINITY, often set by cluster sites and job scripts).
// Asked to bind, OpenMP pins the program's first thread to the first place as it loads, every
// thread it makes for a team to a place, and a thread of the program's own to a place at its
// first team. Pinned, a run would count one CPU (and run one thread), the threads of its window,
// video and saves would share the first place's CPU with the ticks', and the runs of a sweep would
// share the same few CPUs. A run's threads take every CPU of the places instead: those the process
// was given, or those the places name.
// Threads: any; UnpinThisThread is called by each thread of a parallel region, first thing (a
// thread checks once, so it costs a read of a thread-local flag after the first time), and by the
// main thread before it counts its CPUs or makes a thread.
#pragma once

namespace openmp_cpus {
inline thread_local bool t_bChecked = false;
void Unpin();  // sets t_bChecked
}  // namespace openmp_cpus

inline void UnpinThisThread() {
  if (!openmp_cpus::t_bChecked) openmp_cpus::Unpin();
}
