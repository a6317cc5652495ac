#include "study/model/OpenMpCpus.h"

#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <vector>

namespace {

struct SPlaces {
  bool bBinding = false;  // OpenMP binds threads to places
  cpu_set_t cpus;         // the CPUs of all the places
};

SPlaces ReadPlaces() {
  SPlaces places;
  CPU_ZERO(&places.cpus);
  for (int p = 0; p < omp_get_num_places(); ++p) {
    std::vector<int> vIds(static_cast<size_t>(std::max(0, omp_get_place_num_procs(p))));
    omp_get_place_proc_ids(p, vIds.data());
    for (int iCpu : vIds) {
      if (iCpu >= 0 && iCpu < CPU_SETSIZE) CPU_SET(iCpu, &places.cpus);
    }
  }
  places.bBinding = omp_get_proc_bind() != omp_proc_bind_false && CPU_COUNT(&places.cpus) > 0;
  return places;
}

}  // namespace

void openmp_cpus::Unpin() {
  static const SPlaces places = ReadPlaces();
  t_bChecked = true;
  if (places.bBinding) sched_setaffinity(0, sizeof(places.cpus), &places.cpus);
}
