// The Slurm jobs of a sweep, written into OUTDIR for the runs not done yet; nothing is submitted
// here. The runs are grouped by their Parallel/ThreadBase, and each group is one array job,
// OUTDIR/slurm/array-<threads>.sbatch, whose tasks ask as many CPUs as its runs use threads.
// An array has at most the cluster's MaxArraySize tasks (asked of "scontrol show config", else
// Slurm's default of 1001), and each task runs its share of the group's runs (SweepTask.h), so a
// plan of any size fits. OUTDIR/slurm/gather.sbatch gathers the results, and OUTDIR/sweep.sbatch
// submits it all: it writes the jobs anew for the runs still to do, submits each array with an
// absolute working folder and log files in OUTDIR/slurm/, then the gather job after them
// (--dependency=afterany:...). Running it again resubmits what is not done.
//
// What the user gives (sbatch options, the set-up file each task sources) reaches the scripts
// only quoted for the shell (the texts: SweepJobScripts.h); a path or option holding a line end is
// refused.
// Main thread of morvex-sweep.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t SLURM_DEFAULT_MAX_ARRAY_SIZE = 1001;  // Slurm's MaxArraySize unless a cluster sets it

struct SSlurmOptions {
  std::vector<std::string> vSbatch;  // more options for sbatch, word by word (--time=1:00:00 ...)
  std::string strSetup;              // a file each task sources before its runs (module load ...), or ""
  size_t uThrottle = 0;              // at most this many tasks of an array at once; 0: no limit
  size_t uMaxArraySize = 0;          // 0: the cluster's, from scontrol
  bool bResubmit = false;            // called by sweep.sbatch: say only what the arrays hold
};

// The options after "morvex-sweep slurm OUTDIR": --conf SWEEP.conf (its [Slurm] section: Sbatch,
// Setup, Throttle, MaxArraySize, taken as the options below, which may follow to add or override),
// --sbatch "OPTIONS" (more than once, split at blanks), --setup FILE, --throttle N,
// --max-array-size N, --resubmit. False with *pProblem.
bool ParseSlurmOptions(const std::vector<std::string>& vArgs, SSlurmOptions* pOptions, std::string* pProblem);

// Writes the job scripts and prints how to submit them. False with *pProblem.
bool WriteSlurmJobs(const std::string& strOutdir, const SSlurmOptions& options, std::string* pProblem);
